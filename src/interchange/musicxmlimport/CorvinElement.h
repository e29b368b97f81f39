#pragma once
// The flat tag list between the element tree's conversion and the section
// builder: one root whose children are tags, each with ordered text
// parameters.
#include "xmltree/core/smartpointer.h"

#include <string>
#include <vector>

namespace MusicXML2 {

class corvinparam : public smartable {
public:
    static SMARTP<corvinparam> create(const std::string& value) { return new corvinparam(value); }
    const std::string& getValue() const { return fValue; }

protected:
    explicit corvinparam(const std::string& value) : fValue(value) {}
    ~corvinparam() override = default;

private:
    std::string fValue;
};
using Scorvinparam = SMARTP<corvinparam>;

class corvinelement : public smartable {
public:
    static SMARTP<corvinelement> create(const std::string& name) { return new corvinelement(name); }

    const std::string& getName() const { return fName; }
    const std::vector<SMARTP<corvinelement>>& elements() const { return fElements; }
    const std::vector<Scorvinparam>& params() const { return fParams; }

    void push(const SMARTP<corvinelement>& e) { fElements.push_back(e); }
    void add(const std::string& value) { fParams.push_back(corvinparam::create(value)); }
    void add(long long value) { add(std::to_string(value)); }
    // Replaces parameter i (a count known only once the tags after it exist).
    void set(size_t i, long long value)
    {
        if (i < fParams.size()) fParams[i] = corvinparam::create(std::to_string(value));
    }

    // Parameter i as text; empty when the tag has fewer.
    std::string param(size_t i) const { return i < fParams.size() ? fParams[i]->getValue() : std::string(); }
    // Parameter i as an integer: leading blanks, a sign and digits, clamped
    // to the int range; 0 when the tag has fewer or no digits.
    int intParam(size_t i) const;

protected:
    explicit corvinelement(const std::string& name) : fName(name) {}
    ~corvinelement() override = default;

private:
    std::string fName;
    std::vector<SMARTP<corvinelement>> fElements;
    std::vector<Scorvinparam> fParams;
};
using Scorvinelement = SMARTP<corvinelement>;

// A tag with integer parameters, appended to a list.
Scorvinelement AddTag(const Scorvinelement& list, const std::string& name,
                      std::initializer_list<long long> params = {});

} // namespace MusicXML2
