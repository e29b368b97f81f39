#pragma once
// New instrument definitions copy the application's default one, which has
// one staff: a test binary that builds sections installs it once.
#include "model/instruments/InstrumentDlg.h"

#include <gtest/gtest.h>

#include <memory>

namespace fixtures {

class DefaultInstrumentEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_default = std::make_unique<CInstrumentDlg>();
        // Staff notation, as the tests' sections were written, though a new
        // staff shows tablature.
        m_default->AddStaff()->m_tablature = 0;
        CInstrumentDlg::SetDefaultProvider([this] { return m_default.get(); });
    }
    void TearDown() override { CInstrumentDlg::SetDefaultProvider(nullptr); }

private:
    std::unique_ptr<CInstrumentDlg> m_default;
};

// Include in one test file of the binary.
#define CORVIN_INSTALL_DEFAULT_INSTRUMENT()                                                                            \
    static const auto* const corvin_default_instrument_environment =                                                   \
        ::testing::AddGlobalTestEnvironment(new ::fixtures::DefaultInstrumentEnvironment)

} // namespace fixtures
