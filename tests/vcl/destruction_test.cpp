// Deleting controls leaves their parent's lists intact, whatever the order.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/gui_environment.h"
#include "vcl/vcl.h"

namespace {

// One kind of child: how to make it inside `parent`, owned by `owner`.
struct Kind {
    const char* name;
    std::function<TControl*(TComponent* owner, TWinControl* parent)> make;
};

template <class T> TControl* child_of(TComponent* owner, TWinControl* parent)
{
    auto* const control = new T(owner);
    control->Parent = parent;
    control->SetBounds(0, 0, 40, 20);
    return control;
}

// A panel with children of its own, as a row of the list is.
TControl* panel_with_children(TComponent* owner, TWinControl* parent)
{
    auto* const panel = new TPanel(owner);
    panel->Parent = parent;
    panel->Align = alTop;
    child_of<TPanel>(owner, panel);
    child_of<TLabel>(owner, panel);
    child_of<TMemo>(owner, panel);
    return panel;
}

const std::array<Kind, 4> kinds = {{
    {"panel with children", panel_with_children},
    {"memo", child_of<TMemo>},
    {"label", child_of<TLabel>},
    {"shape", child_of<TShape>},
}};

// The parent's lists match the living children: Controls in creation order, tab orders
// numbered without gaps.
void expect_children(const TWinControl* parent, const std::vector<TControl*>& living,
                     const char* step)
{
    ASSERT_EQ(parent->ControlCount, static_cast<int>(living.size())) << step;
    int windowed = 0;
    for (std::size_t i = 0; i < living.size(); ++i) {
        EXPECT_EQ(parent->Controls[static_cast<int>(i)], living[i]) << step;
        if (auto* const w = dynamic_cast<TWinControl*>(living[i])) {
            EXPECT_EQ(w->TabOrder, windowed++) << step;
        }
    }
}

TEST(Destruction, ParentKeepsWorkingWhateverOrderChildrenAreDeletedIn)
{
    std::array<std::size_t, kinds.size()> order{};
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    do {
        SCOPED_TRACE(::testing::Message() << "deleted in the order " << kinds[order[0]].name << ", "
                                          << kinds[order[1]].name << ", " << kinds[order[2]].name
                                          << ", " << kinds[order[3]].name);
        TForm form(nullptr);
        form.SetBounds(0, 0, 300, 300);
        auto* const outer = new TPanel(&form);
        outer->Parent = &form;
        auto* const parent = new TPanel(&form);
        parent->Parent = outer;
        parent->SetBounds(0, 0, 200, 200);
        std::vector<TControl*> living;
        for (const Kind& kind : kinds)
            living.push_back(kind.make(&form, parent));
        const std::vector<TControl*> made = living;
        expect_children(parent, living, "made");

        for (const std::size_t index : order) {
            TControl* const gone = made[index];
            std::erase(living, gone);
            delete gone;
            expect_children(parent, living, "after a delete");

            // A new sibling, moved to the front of the tab order and back, then taken away.
            auto* const sibling = static_cast<TWinControl*>(child_of<TEdit>(&form, parent));
            living.push_back(sibling);
            expect_children(parent, living, "sibling added");
            sibling->TabOrder = 0;
            EXPECT_EQ(sibling->TabOrder, 0);
            sibling->TabStop = false;
            sibling->TabStop = true;
            parent->Realign();
            sibling->TabOrder = 99;
            expect_children(parent, living, "sibling moved last");
            living.pop_back();
            delete sibling;
            expect_children(parent, living, "sibling deleted");
        }
        EXPECT_EQ(outer->ControlCount, 1);
        // The description's fix-up walks the tab list too.
        form.BeginLoading();
        child_of<TEdit>(&form, parent);
        form.EndLoading();
        EXPECT_EQ(parent->ControlCount, 1);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Destruction, WindowedControlWithoutOwnerLeavesItsParent)
{
    // The row views of the list: held by their creator, parented to a panel, deleted and
    // rebuilt again and again.
    TForm form(nullptr);
    auto* const list = new TPanel(&form);
    list->Parent = &form;
    std::vector<std::unique_ptr<TPanel>> rows;
    for (int round = 0; round < 3; ++round) {
        rows.clear();
        for (int i = 0; i < 4; ++i) {
            rows.push_back(std::make_unique<TPanel>(nullptr));
            rows.back()->Parent = list;
            rows.back()->TabOrder = 0;
        }
        ASSERT_EQ(list->ControlCount, 4);
        EXPECT_EQ(rows[3]->TabOrder, 0);
        EXPECT_EQ(rows[0]->TabOrder, 3);
    }
    rows.erase(rows.begin() + 1);
    EXPECT_EQ(list->ControlCount, 3);
    EXPECT_EQ(rows[0]->TabOrder, 2);
    EXPECT_EQ(rows[2]->TabOrder, 0);
    rows.clear();
    EXPECT_EQ(list->ControlCount, 0);
    auto* const last = new TEdit(&form);
    last->Parent = list;
    EXPECT_EQ(last->TabOrder, 0);
}

} // namespace
