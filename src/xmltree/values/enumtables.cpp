/*
 * Defines the word tables that the enumeration classes declare. The macro writes table() and
 * ValueOf() for one class from its list of words and the value array of the same prefix. A table
 * is built when it is first asked for and then shared by all callers, and ValueOf is a plain
 * lookup in it.
 */
#include "xmltree/values/enumtables.h"

namespace MusicXML2 {

// Words and values are paired by position and counted by the words, so both lists need the same
// order and length: "continue" is the third word of StartStop and gets the third value, cont,
// which is 3. A word that is not listed, or is written in another case, gives undefined.
#define CORVIN_XML_ENUM_IMPL(Name, ...)                                                                                \
    const bimap<std::string, Name::type>& Name::table()                                                                \
    {                                                                                                                  \
        static const std::string words[] = {__VA_ARGS__};                                                              \
        static const bimap<std::string, type> t(words, Name##Values, int(sizeof words / sizeof words[0]));             \
        return t;                                                                                                      \
    }                                                                                                                  \
    Name::type Name::ValueOf(const std::string& word)                                                                  \
    {                                                                                                                  \
        return table()[word];                                                                                          \
    }

namespace {
const TrillStart::type TrillStartValues[] = {TrillStart::upper, TrillStart::main, TrillStart::below};
const TrillStep::type TrillStepValues[] = {TrillStep::whole, TrillStep::half, TrillStep::unison, TrillStep::none};
const FullCue::type FullCueValues[] = {FullCue::full, FullCue::cue};
const YesNo::type YesNoValues[] = {YesNo::yes, YesNo::no};
const StartStop::type StartStopValues[] = {StartStop::start, StartStop::stop, StartStop::cont};
const LineType::type LineTypeValues[] = {LineType::solid, LineType::dashed, LineType::dotted, LineType::wavy};
// The order follows the words given to the macro below, shortest note first; an entry moved here
// alone would give words the wrong length.
const NoteType::type NoteTypeValues[] = {NoteType::t256th, NoteType::t128th, NoteType::t64th,   NoteType::t32nd,
                                         NoteType::t16th,  NoteType::eighth, NoteType::quarter, NoteType::half,
                                         NoteType::whole,  NoteType::breve,  NoteType::longa};
} // namespace

CORVIN_XML_ENUM_IMPL(TrillStart, "upper", "main", "below")
CORVIN_XML_ENUM_IMPL(TrillStep, "whole", "half", "unison", "none")
CORVIN_XML_ENUM_IMPL(FullCue, "full", "cue")
CORVIN_XML_ENUM_IMPL(YesNo, "yes", "no")
CORVIN_XML_ENUM_IMPL(StartStop, "start", "stop", "continue")
CORVIN_XML_ENUM_IMPL(LineType, "solid", "dashed", "dotted", "wavy")
CORVIN_XML_ENUM_IMPL(NoteType, "256th", "128th", "64th", "32nd", "16th", "eighth", "quarter", "half", "whole", "breve",
                     "longa")

} // namespace MusicXML2
