/*
 * Checks how the dialog auto-close helper reads BRIVEX_DIALOG_TIMEOUT_MS, and that once a timeout
 * is set, armed dialogs and the message-box helpers end by themselves with their default answer.
 * Each case sets the variable through an EnvGuard before it calls the code under test.
 */
#include "support/EnvGuard.h"
#include "ui/common/CDialogAutoClose.h"
#include "ui/common/CMessageBoxes.h"

#include <QDialog>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brivex {
namespace {

using test::EnvGuard;

TEST(DialogAutoClose, ReadsTheTimeOutAndRefusesNonsense) {
    struct Case {
        std::optional<std::string> value;
        int expected;
    };
    // Only a plain non-negative decimal counts. Unset, empty, trailing junk as in "12x", a sign as
    // in "-5" and letters all read as -1, while "0" reads as 0.
    const Case cases[] = {{std::nullopt, -1}, {"", -1}, {"250", 250}, {"0", 0}, {"12x", -1}, {"-5", -1}, {"abc", -1}};
    for (const auto& c : cases) {
        EnvGuard env("BRIVEX_DIALOG_TIMEOUT_MS", c.value);
        EXPECT_EQ(CDialogAutoClose::TimeoutMs(), c.expected) << c.value.value_or("<unset>");
    }
}

TEST(DialogAutoClose, ModalDialogEndsWithItsDefaultAnswer) {
    // 50 ms is short enough for exec() to return on its own: the accepting dialog must end
    // Accepted and the rejecting one Rejected.
    EnvGuard env("BRIVEX_DIALOG_TIMEOUT_MS", "50");
    QDialog accepting;
    CDialogAutoClose::ArmAccept(&accepting);
    EXPECT_EQ(accepting.exec(), QDialog::Accepted);
    QDialog rejecting;
    CDialogAutoClose::ArmReject(&rejecting);
    EXPECT_EQ(rejecting.exec(), QDialog::Rejected);
}

TEST(DialogAutoClose, QuestionIsAnsweredNoAndBoxCloses) {
    EnvGuard env("BRIVEX_DIALOG_TIMEOUT_MS", "50");
    // With no one to answer, Ask must come back false once its box closes itself.
    EXPECT_FALSE(CMessageBoxes::Ask(nullptr, "Delete?"));
    CMessageBoxes::Show(nullptr, "ComPort is not opened.", CMessageBoxes::Icon::Error);  // returns
}

}  // namespace
}  // namespace brivex
