// Qt's own texts come out in Japanese once the translations are installed.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <memory>

#include "platform/Translations.h"

TEST(QtTranslations, StandardButtonsAndTheEditMenuAreJapanese) {
    ASSERT_TRUE(InstallQtJapanese());
    EXPECT_TRUE(InstallQtJapanese());  // a second call changes nothing

    QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("開く"));

    QLineEdit edit;
    edit.setText(QStringLiteral("x"));
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << a->text().section(u'\t', 0, 0);  // without the shortcut
    EXPECT_TRUE(texts.contains(QStringLiteral("コピー(&C)"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("&Copy"))) << texts.join(u'|').toStdString();
}
