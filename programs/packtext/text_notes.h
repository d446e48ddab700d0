// What the command says of a text it converted: the notes of the stream machine in the
// programs' own words, what would keep the text as it is, and whether it comes back byte for
// byte. The command writes no output that would lose bytes unless it is told it may.

#ifndef PROGRAMS_PACKTEXT_TEXT_NOTES_H_
#define PROGRAMS_PACKTEXT_TEXT_NOTES_H_

#include <string>

#include "programs/packtext/job_report.h"
#include "programs/packtext/slice_convert.h"

namespace packtext::programs {

// Packing: whether unpacking, with the same line ends, gives the text back byte for byte.
// Unpacking: whether nothing of the packed text was cut or left after a Ctrl-Z.
bool comes_back_whole(const ConvertSettings& settings, const ConvertOutcome& outcome);

// Says each note of the text named name, and what would keep it whole: as errors where
// losses stop the file, as warnings where they are allowed.
void say_notes(Report& report, int verbosity, const ConvertSettings& settings,
               const ConvertOutcome& outcome, const std::string& name, bool as_errors);

}  // namespace packtext::programs

#endif  // PROGRAMS_PACKTEXT_TEXT_NOTES_H_
