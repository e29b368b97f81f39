#pragma once
// The one instance of T, built on first use and destroyed at exit; a
// constructor that throws leaves it unbuilt for the next call to retry.
template <typename T> class singleton {
public:
    static T& instance()
    {
        static T theInstance;
        return theInstance;
    }

protected:
    singleton() = default;
};
