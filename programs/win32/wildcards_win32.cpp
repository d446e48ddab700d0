// The MinGW-w64 runtime expands wildcards in the arguments of a program that defines this, as
// a Windows user expects of a command over files: packtext *.txt.

extern "C" {
extern int _dowildcard;
int _dowildcard = -1;
}
