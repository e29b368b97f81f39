#pragma once
// The desktop's services: opening a file or an address with the program the
// user keeps for it, and the trash. Only http, https and mailto addresses and
// existing files of the kinds the program hands on are opened at once; any
// other file is opened only after the user agreed, and programs never.
#include "framework/core/Shell.h"

#include <QString>

class QUrl;

// On Linux the desktop's opener is xdg-open; when it cannot open a file (no
// program for its kind, a terminal program without a terminal) its first
// complaint becomes one message, kOpenerCheckMs after it started.
class QtShell : public IShell {
public:
    static constexpr int kOpenerCheckMs = 1500;
    bool Open(const CString& target) override;

private:
    static bool OpenWithDesktopOpener(const QUrl& url, const CString& target);
};

enum class OpenCheck { kOpen, kAsk, kRefuse };
// What Open does with target, without opening it.
OpenCheck CheckOpenTarget(const QString& target);

// Moves a file to the freedesktop trash; false (the file left where it was)
// when it cannot.
bool MoveFileToTrash(const QString& path);
