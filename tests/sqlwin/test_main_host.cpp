// The formatted-paste menus of the SQL window and of the filter builder ask
// the main window they were handed, with their own memo and the item's tag;
// a window made without one pastes nothing.
#include <QAction>
#include <utility>

#include "SqlFixture.h"
#include "dialogs/MainHost.h"
#include "platform/Services.h"
#include "sheet/F_Where.h"

namespace {

// Records the pastes it is asked for; every other call answers as an empty list would.
class PasteRecorder : public MainHost {
public:
    void OpenSqlForm(std::u16string_view, std::u16string_view, SqlKind, std::optional<std::u16string_view>, bool,
                     bool) override {}
    void PasteFmt(QPlainTextEdit* memo, int tag) override { pastes.emplace_back(memo, tag); }
    bool IsNewMySqlName(std::u16string_view, std::u16string_view) override { return true; }
    std::optional<SheetPlace> FindDataSheet(std::u16string_view, OBJ_TYPE) override { return std::nullopt; }
    RunResult RunMySql(std::u16string_view, std::u16string_view, bool, std::u16string_view) override {
        return RunResult::Done;
    }
    void SetMySql(std::u16string_view, std::u16string_view, bool) override {}
    void SetMySqlKind(std::u16string_view, SqlKind) override {}

    std::vector<std::pair<QPlainTextEdit*, int>> pastes;
};

}  // namespace

TEST_F(SqlEditTest, PasteMenusAskTheHostWithTheirMemoAndTagAndDoNothingWithoutOne) {
    PasteRecorder host;
    sql_->SetHost(&host);
    TfrmWhere where(nullptr, &host);
    struct Case {
        const char* what;
        QAction* item;
        QPlainTextEdit* memo;
        int tag;
    };
    const Case cases[] = {
        {"SQL window, quoted", sql_->mnuEditPasteA, sql_->txt_Sql, 0},
        {"SQL window, bare", sql_->mnuEditPasteB, sql_->txt_Sql, 1},
        {"filter builder, quoted", where.mnuEditPasteQuote, where.mem_Main, 0},
        {"filter builder, bare", where.mnuEditPasteNumber, where.mem_Main, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.pastes.clear();
        c.item->trigger();
        ASSERT_EQ(host.pastes.size(), 1u);
        EXPECT_EQ(host.pastes[0].first, c.memo);
        EXPECT_EQ(host.pastes[0].second, c.tag);
    }

    // Without a host the memos keep their text, and nothing is said or sounded.
    sql_->SetHost(nullptr);
    TfrmWhere alone;
    SetClipboardText(u"10\n20");
    sql_->txt_Sql->setPlainText(QStringLiteral("select"));
    const int beeps = BeepCount();
    for (QAction* item : {sql_->mnuEditPasteA, sql_->mnuEditPasteB, alone.mnuEditPasteQuote, alone.mnuEditPasteNumber})
        item->trigger();
    EXPECT_EQ(Text(), u"select");
    EXPECT_TRUE(alone.mem_Main->toPlainText().isEmpty());
    EXPECT_EQ(BeepCount(), beeps);
    EXPECT_EQ(boxes_.Count(), 0u);
}
