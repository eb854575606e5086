#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "TreeFixture.h"
#include "playlist/CListForm.h"
#include "playlist/CListViewEx.h"

namespace {

const QColor kHighlight(10, 20, 200);
const QColor kHighlightText(250, 250, 0);
const QColor kText(0, 0, 0);

// A play list of two rows beside a line edit that can take the focus; the
// columns end at 420 pixels, well inside the list.
class DrawnList {
 public:
  DrawnList() {
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    layout->addWidget(other);
    window.resize(700, 200);
    other->setFixedWidth(60);
    QPalette colors = view->palette();
    colors.setColor(QPalette::Highlight, kHighlight);
    colors.setColor(QPalette::HighlightedText, kHighlightText);
    colors.setColor(QPalette::Text, kText);
    view->setPalette(colors);
    view->setColumnWidth(2, 200);
    std::string folder = "/";
    for (int i = 0; i < 100; ++i) folder += "日";  // 301 bytes, drawn from its first 259
    const PlayListEntry first = makeEntry("a.ZYR", folder + "/");
    const PlayListEntry second = makeEntry("b.ZYR", "/short/");
    list->AddEntry(&first);  // selected, as the first row of a list
    list->AddEntry(&second);
    window.show();
    other->setFocus();
  }

  QImage image() {
    waitForRows(*list);
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  QRect row(int index) const { return view->visualRect(view->model()->index(index, 0)); }
  int clientWidth() const { return view->viewport()->width(); }

  QWidget window;
  CListForm* list = new CListForm;
  QLineEdit* other = new QLineEdit;
  CListViewEx* view = list->m_wndList;
};

bool isInk(const QImage& image, int x, int y, const QColor& background) {
  return image.pixelColor(x, y) != background;
}

// Runs of columns between `left` and `right` that hold ink within the row.
QList<QPair<int, int>> inkRuns(const QImage& image, const QRect& row, int left, int right,
                               const QColor& background) {
  QList<QPair<int, int>> runs;
  for (int x = left; x < right; ++x) {
    bool ink = false;
    for (int y = row.top(); y <= row.bottom() && !ink; ++y) ink = isInk(image, x, y, background);
    if (!ink) continue;
    if (!runs.isEmpty() && runs.last().second == x - 1) {
      runs.last().second = x;
    } else {
      runs.append({x, x});
    }
  }
  return runs;
}

}  // namespace

TEST(ListViewEx, SelectedRowIsHighlightedToTheEdgeOthersAreWhite) {
  DrawnList drawn;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawn.window));
  ASSERT_FALSE(drawn.view->hasFocus());
  const QImage image = drawn.image();
  const int middle0 = drawn.row(0).center().y();
  const int middle1 = drawn.row(1).center().y();
  ASSERT_GT(drawn.clientWidth(), 500);
  for (int x : {0, 300, 425, drawn.clientWidth() - 1}) {
    EXPECT_EQ(image.pixelColor(x, drawn.row(0).top()), kHighlight) << x;
    EXPECT_EQ(image.pixelColor(x, middle1), QColor(Qt::white)) << x;
  }
  // Without its own row drawing the list shows the selection cell by cell.
  EXPECT_TRUE(drawn.view->SetFullRow(false));
  const QImage cells = drawn.image();
  EXPECT_EQ(cells.pixelColor(1, middle0), kHighlight);
  EXPECT_NE(cells.pixelColor(drawn.clientWidth() - 1, middle0), kHighlight);
  EXPECT_TRUE(drawn.view->SetFullRow(true));
  // With the focus elsewhere a selected row shows only if the list asks for it.
  drawn.view->SetShowSelAlways(false);
  EXPECT_EQ(drawn.image().pixelColor(drawn.clientWidth() - 1, middle0), QColor(Qt::white));
}

TEST(ListViewEx, LongCellTextEndsInDotsWithinItsColumn) {
  DrawnList drawn;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawn.window));
  const QImage image = drawn.image();
  const QRect row = drawn.row(0);
  // Nothing spills beyond the Path column (220 to 420) ...
  EXPECT_TRUE(inkRuns(image, row, 420, drawn.clientWidth(), kHighlight).isEmpty());
  const QList<QPair<int, int>> runs = inkRuns(image, row, 220, 420, kHighlight);
  ASSERT_FALSE(runs.isEmpty());
  EXPECT_LE(runs.last().second, 420 - 6);
  // ... and its text ends in dots: marks in the lower half of the row only,
  // after the full-height glyphs of the text.
  auto inkAbove = [&](int x) {
    for (int y = row.top(); y < row.center().y(); ++y) {
      if (isInk(image, x, y, kHighlight)) return true;
    }
    return false;
  };
  int x = runs.last().second;
  int dotColumns = 0;
  for (; x > 220 && !inkAbove(x); --x)
    dotColumns += !inkRuns(image, row, x, x + 1, kHighlight).isEmpty();
  EXPECT_GE(dotColumns, 3);
  EXPECT_LE(runs.last().second - x, 16);
  EXPECT_GT(x, 300);  // text comes before the dots
  // The first column is drawn left-aligned although its format is centred.
  const QList<QPair<int, int>> name = inkRuns(image, row, 0, 120, kHighlight);
  ASSERT_FALSE(name.isEmpty());
  EXPECT_LT(name.first().first, 8);
}

TEST(ListViewEx, FocusRectangleFramesTheFocusedRowWhileTheListHasTheFocus) {
  DrawnList drawn;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawn.window));
  drawn.view->setCurrentIndex(drawn.view->model()->index(0, 0));
  drawn.list->SetItemSelected(0, true);
  auto edgeMarks = [&drawn](const QImage& image) {
    int marks = 0;
    const QRect row = drawn.row(0);
    for (int y = row.top(); y <= row.bottom(); ++y) {
      marks += image.pixelColor(drawn.clientWidth() - 1, y) == kHighlightText;
    }
    return marks;
  };
  EXPECT_EQ(edgeMarks(drawn.image()), 0);
  drawn.view->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.view->hasFocus(); }, 2000));
  EXPECT_GT(edgeMarks(drawn.image()), 0);
}

TEST(ListViewEx, ColumnDraggedToNothingComesBackTenPixelsWide) {
  DrawnList drawn;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawn.window));
  drawn.view->header()->resizeSection(1, 0);
  drawn.image();
  EXPECT_EQ(drawn.view->columnWidth(1), 10);
}

TEST(ListViewEx, HeaderSectionsHoldTheirTitlesInTheHeaderFont) {
  DrawnList drawn;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawn.window));
  const QHeaderView* header = drawn.view->header();
  const QFontMetrics metrics = header->fontMetrics();
  for (int column = 0; column < header->count(); ++column) {
    const QString title = drawn.view->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_GT(header->sectionSizeHint(column), metrics.horizontalAdvance(title))
        << title.toStdString();
  }
  EXPECT_GT(header->sizeHint().height(), metrics.height());
  EXPECT_EQ(header->height(), header->sizeHint().height());
}
