// A library that one probe driver needs: placed only where a driver's
// dependencies must never be taken from (the tests' current directory).
extern "C" __declspec(dllexport) int probe_dependency_value(void) { return 5; }
