// What a menu shows: separators as lines, check and radio marks only while checked.
#include <cstdlib>

#include <QImage>
#include <QMenu>

#include "vcl/gui_environment.h"
#include "vcl/vcl.h"

namespace {

// Pairs a name for failure messages with the item it checks.
struct Row {
    const char* name;
    TMenuItem* item;
};

TMenuItem* add(TPopupMenu* menu, const char16_t* caption)
{
    // The menu owns the item, and Add appends it to the menu's items.
    auto* const item = new TMenuItem(menu);
    item->Caption = caption;
    menu->Items->Add(item);
    return item;
}

// The pixels of one item's row, without the menu's frame that the first row overlaps.
QImage row_of(const QImage& menu, QMenu* qmenu, TMenuItem* item)
{
    // Shrinking the action's rectangle by 2 pixels on each side leaves the frame out: a 100 x 20
    // row is copied as 96 x 16 starting at 2, 2.
    return menu.copy(qmenu->actionGeometry(item->qaction()).adjusted(2, 2, -2, -2));
}

TEST(MenuPainting, UncheckedItemsShowNoMarkCheckedOnesDo)
{
    TForm form(nullptr);
    auto* const menu = new TPopupMenu(&form);
    // Every item has the same caption, so rows can differ only by their marks, and the plain
    // item's row serves as the reference.
    TMenuItem* const plain = add(menu, u"&Eintrag");
    TMenuItem* const check = add(menu, u"&Eintrag");
    check->AutoCheck = true;
    TMenuItem* const radio = add(menu, u"&Eintrag");
    radio->RadioItem = true;
    radio->GroupIndex = 1;
    TMenuItem* const other_radio = add(menu, u"&Eintrag");
    other_radio->RadioItem = true;
    other_radio->GroupIndex = 1;
    other_radio->Checked = true;
    TMenuItem* const checked = add(menu, u"&Eintrag");
    checked->Checked = true;

    QMenu* const qmenu = menu->qmenu();
    qmenu->adjustSize();
    // grab renders the menu into a pixmap; when LUMIVANT_KEEP_SHOTS names a directory, the picture
    // is saved there.
    const QImage shown = qmenu->grab().toImage();
    if (const char* keep = std::getenv("LUMIVANT_KEEP_SHOTS"))
        shown.save(QString::fromUtf8(keep) + QStringLiteral("/menu_marks.png"));
    const QImage blank = row_of(shown, qmenu, plain);
    ASSERT_FALSE(blank.isNull());
    const Row unchecked[] = {{"check item", check}, {"radio item", radio}};
    for (const Row& row : unchecked)
        EXPECT_TRUE(row_of(shown, qmenu, row.item) == blank) << row.name << " shows a mark";
    const Row marked[] = {{"checked radio item", other_radio}, {"checked item", checked}};
    for (const Row& row : marked)
        EXPECT_FALSE(row_of(shown, qmenu, row.item) == blank) << row.name << " shows no mark";

    // Unchecking from code takes the mark away again.
    checked->Checked = false;
    other_radio->Checked = false;
    // The menu is grabbed again, because the first image still shows the old marks.
    const QImage again = qmenu->grab().toImage();
    EXPECT_TRUE(row_of(again, qmenu, checked) == row_of(again, qmenu, plain));
    EXPECT_TRUE(row_of(again, qmenu, other_radio) == row_of(again, qmenu, plain));
}

TEST(MenuPainting, SeparatorIsALineOnly)
{
    TForm form(nullptr);
    auto* const menu = new TPopupMenu(&form);
    add(menu, u"&Ordner \u00f6ffnen ...");
    TMenuItem* const line = add(menu, u"-");
    add(menu, u"&Beenden");
    ASSERT_TRUE(line->IsLine());

    QMenu* const qmenu = menu->qmenu();
    qmenu->adjustSize();
    const QImage shown = qmenu->grab().toImage();
    if (const char* keep = std::getenv("LUMIVANT_KEEP_SHOTS"))
        shown.save(QString::fromUtf8(keep) + QStringLiteral("/menu_separator.png"));
    // The separator row is copied without the 2-pixel inset that row_of uses.
    const QImage row = shown.copy(qmenu->actionGeometry(line->qaction()));
    ASSERT_GT(row.width(), 40);
    // A line across the row looks the same in every column; a caption would not.
    const int middle = row.width() / 2;
    // Each column from 8 pixels in from either edge is compared with the middle column, pixel by
    // pixel.
    for (int x = 8; x < row.width() - 8; ++x)
        for (int y = 0; y < row.height(); ++y)
            ASSERT_EQ(row.pixel(x, y), row.pixel(middle, y)) << "at " << x << "," << y;
}

} // namespace
