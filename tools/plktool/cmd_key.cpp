#include "Command.h"

#include "model/key/Key.h"

#include <cstdio>
#include <cstdlib>

namespace {

// key COUNT b|# [minor]: the signature's name and the pitch of each step of
// the octave from middle C, with the sign a natural note there needs.
int KeyInfo(const plktool::Args& args)
{
    if (args.size() < 2 || args.size() > 3) return plktool::Fail("key needs COUNT, b or # and optionally minor");
    char* end = nullptr;
    const long count = std::strtol(args[0].c_str(), &end, 10);
    if (*end != 0 || count < 0 || count > CKey::kMaxAccidentals) return plktool::Fail("key: the count must be 0 to 7");
    if (args[1] != "b" && args[1] != "#") return plktool::Fail("key: the side must be b or #");
    if (args.size() == 3 && args[2] != "minor") return plktool::Fail("key: unknown mode " + args[2]);
    CKey key(static_cast<int>(count), args[1] == "b", args.size() == 3 ? 1 : 0);
    std::printf("%s\n", key.GetDescription().ToUtf8().c_str());
    const int natural[7] = {0, 2, 4, 5, 7, 9, 11};
    for (int s = 0; s < 7; ++s) {
        const int step = 35 + s;
        const char sign = key.GetAccidentalSign(step, static_cast<BYTE>(60 + natural[s]));
        if (sign)
            std::printf("%c %d, natural needs %c\n", "CDEFGAB"[s], key.StepToPitch(step), sign);
        else
            std::printf("%c %d\n", "CDEFGAB"[s], key.StepToPitch(step));
    }
    return 0;
}

} // namespace

PLKTOOL_COMMAND(key, "key", "COUNT b|# [minor]", KeyInfo);
