#pragma once
// The desktop's services: opening a file or an address with the program the
// user keeps for it, and the trash. Only http, https and mailto addresses and
// existing files of the kinds the program hands on are opened at once; any
// other file is opened only after the user agreed, and programs never.
#include "framework/core/Shell.h"

#include <QString>

class QtShell : public IShell {
public:
    bool Open(const CString& target) override;
};

enum class OpenCheck { kOpen, kAsk, kRefuse };
// What Open does with target, without opening it.
OpenCheck CheckOpenTarget(const QString& target);

// Moves a file to the freedesktop trash; false (the file left where it was)
// when it cannot.
bool MoveFileToTrash(const QString& path);
