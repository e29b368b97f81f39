#pragma once
// The own-XML element of one part: a "stave" naming the instrument, with one
// "staff" per staff holding the measures of the part's first voice.
#include "model/score/Score.h"

#include <functional>

class XMLWriter;

// Writes the measures of a voice; installed by the interchange writers.
// Without one the staff elements stay empty.
using MeasureXmlWriter = std::function<void(const nChordArray& voice, const CTabInstrument* tab, XMLWriter& writer)>;
void SetMeasureXmlWriter(MeasureXmlWriter writer);

// index counts the part's position from 0. Raises CInvalidArgException when
// the part has no voice.
void WritePartXml(const CInstrument& part, int index, XMLWriter& writer);
