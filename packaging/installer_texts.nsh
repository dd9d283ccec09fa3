; The installer's own texts, in its two languages: Chinese for a Chinese
; Windows, English for any other. Included by NSIS.template.in after the
; languages are loaded. UTF-8.

!define INSTALLER_DESCRIPTION_ENGLISH "Zel Camera Example setup"
!define INSTALLER_DESCRIPTION_CHINESE "Zel Camera Example 安装程序"

; The components page.
LangString ZelPanelName ${LANG_ENGLISH} "Zel Camera Example panel"
LangString ZelPanelName ${LANG_SIMPCHINESE} "Zel Camera Example 控制面板"
LangString ZelPanelDescription ${LANG_ENGLISH} "The control panel and zelcam-ctl, the same for a command prompt."
LangString ZelPanelDescription ${LANG_SIMPCHINESE} "控制面板，以及在命令行中完成同样操作的 zelcam-ctl。"
LangString ZelStandinName ${LANG_ENGLISH} "Stand-in driver"
LangString ZelStandinDescription ${LANG_ENGLISH} "A stand-in for the camera maker's driver, for a camera that speaks its protocol; installed into a folder of its own, never beside the panel."
LangString ZelStandinName ${LANG_SIMPCHINESE} "替身驱动"
LangString ZelStandinDescription ${LANG_SIMPCHINESE} "摄像机厂商驱动的替身，只适用于说它的协议的摄像机；安装在单独的文件夹中，从不放在面板旁边。"

; A program of the installation is running.
LangString ZelRunningAtInstall ${LANG_ENGLISH} "Zel Camera Example or zelcam-ctl.exe is running from $INSTDIR.$\r$\n$\r$\nClose it, then choose Retry. Cancel ends the setup and changes nothing."
LangString ZelRunningAtInstall ${LANG_SIMPCHINESE} "Zel Camera Example 或 zelcam-ctl.exe 正在从 $INSTDIR 运行。$\r$\n$\r$\n请关闭它，然后点“重试”。点“取消”则退出安装，不做任何改动。"
LangString ZelRunningAtUninstall ${LANG_ENGLISH} "Zel Camera Example or zelcam-ctl.exe is running from $INSTDIR.$\r$\n$\r$\nClose it, then choose Retry. Cancel ends the uninstall and removes nothing."
LangString ZelRunningAtUninstall ${LANG_SIMPCHINESE} "Zel Camera Example 或 zelcam-ctl.exe 正在从 $INSTDIR 运行。$\r$\n$\r$\n请关闭它，然后点“重试”。点“取消”则退出卸载，不删除任何文件。"

; A newer version is installed ($R0).
LangString ZelNewerInstalled ${LANG_ENGLISH} "Zel Camera Example $R0 is installed, newer than this ${VERSION}.$\r$\n$\r$\nReplace it with the older version?"
LangString ZelNewerInstalled ${LANG_SIMPCHINESE} "已安装的 Zel Camera Example $R0 比本安装程序的 ${VERSION} 更新。$\r$\n$\r$\n要用旧版本替换它吗？"
