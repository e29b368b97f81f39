#pragma once
// The program's strings in Qt's widgets and back, one conversion each way
// for every window and dialog (through UTF-8, as they always converted).
#include "framework/core/CString.h"

#include <QString>

inline QString ToQString(const CString& s)
{
    return QString::fromStdString(s.ToUtf8());
}

inline CString ToCString(const QString& s)
{
    return CString(s.toStdString());
}
