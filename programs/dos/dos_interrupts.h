// The DOS programs' own handlers of the break keys and of device failures, in force from the
// start of the program to its end:
//   int 23h, Ctrl-C as DOS raises it: puts the vectors back and ends the program at once with
//     status 255, with no report;
//   int 1Bh, Ctrl-Break as the BIOS raises it: only noted, so that DOS never sees it;
//   int 24h, a device failure (the critical error): notes its code and fails the operation,
//     so that DOS never asks Abort, Retry, Fail; DOS then answers the call with error 83.
//     Where DOS does not allow the call to fail, the answer is abort: DOS ends the program
//     (its status then is DOS's own), with int 1Bh put back by the handler.

#ifndef PROGRAMS_DOS_DOS_INTERRUPTS_H_
#define PROGRAMS_DOS_DOS_INTERRUPTS_H_

namespace packtext::programs::dos {

void install_handlers();
// Puts back the vectors install_handlers found; nothing before it.
void restore_vectors();

bool ctrl_break_noted();

// Before a call: no device failure noted yet.
void forget_critical_error();
// After a failed call: the critical-error code (0 to 31) of the device failure that failed it,
// or -1 if it met none.
int take_critical_error();

}  // namespace packtext::programs::dos

#endif  // PROGRAMS_DOS_DOS_INTERRUPTS_H_
