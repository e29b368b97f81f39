/*
 * Declares one class per enumeration, with its values, a word lookup and access to the table
 * behind it. The table is a pair of ordered maps, filled together at construction and only read
 * afterwards, so a word and a value can each be found from the other.
 */
#pragma once
// Two-way tables between the words of MusicXML enumerations and their
// values; a word outside a table has the value 0.
#include <map>
#include <string>

namespace MusicXML2 {

template <typename K, typename V> class bimap {
public:
    // Both arrays must hold count entries. A repeated word or value keeps the last partner it was
    // given, so the two maps can differ in size.
    bimap(const K* keys, const V* values, int count)
    {
        for (int i = 0; i < count; ++i) {
            fKeyToValue[keys[i]] = values[i];
            fValueToKey[values[i]] = keys[i];
        }
    }
    virtual ~bimap() = default;

    // Looked up without inserting, so unknown words leave the table as it is.
    V operator[](const K& key) const
    {
        auto it = fKeyToValue.find(key);
        return it == fKeyToValue.end() ? V() : it->second;
    }
    K operator[](const V& value) const
    {
        auto it = fValueToKey.find(value);
        return it == fValueToKey.end() ? K() : it->second;
    }
    size_t size() const { return fKeyToValue.size(); }

private:
    std::map<K, V> fKeyToValue;
    std::map<V, K> fValueToKey;
};

// Value 0 is taken by undefined, which is what a failed lookup returns, so the first listed name
// has to start at 1.
#define CORVIN_XML_ENUM_TABLE(Name, ...)                                                                               \
    class Name {                                                                                                       \
    public:                                                                                                            \
        enum type { undefined = 0, __VA_ARGS__ };                                                                      \
        static type ValueOf(const std::string& word);                                                                  \
        static const bimap<std::string, type>& table();                                                                \
    }

CORVIN_XML_ENUM_TABLE(TrillStart, upper = 1, main, below);
CORVIN_XML_ENUM_TABLE(TrillStep, whole = 1, half, unison, none);
CORVIN_XML_ENUM_TABLE(FullCue, full = 1, cue);
CORVIN_XML_ENUM_TABLE(YesNo, yes = 1, no);
CORVIN_XML_ENUM_TABLE(StartStop, start = 1, stop, cont);
CORVIN_XML_ENUM_TABLE(LineType, solid = 1, dashed, dotted, wavy);
// One bit per note type, each twice the one before, so the values sort by length and
// NoteTypeToRational can test them as bits.
CORVIN_XML_ENUM_TABLE(NoteType, t256th = 1, t128th = 2, t64th = 4, t32nd = 8, t16th = 16, eighth = 32, quarter = 64,
                      half = 128, whole = 256, breve = 512, longa = 1024);

#undef CORVIN_XML_ENUM_TABLE

} // namespace MusicXML2
