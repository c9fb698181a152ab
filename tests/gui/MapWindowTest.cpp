// The map window alone, on a document held by a stand-in for its owner.

#include "support/MapBytes.h"
#include "ui/common/Lines.h"
#include "ui/map/MapCanvas.h"
#include "ui/map/frmMap.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QToolTip>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Exercises the map window without a main window: the host here serves a document to the map and
// records the clicks and moves the map reports back. The fixture fills that document with one
// placement of each kind, and Open shows the window and sets a known view, so that expected pixels
// can be worked out by hand. Tests change the document directly and must then call
// DocumentChanged, which keeps the view, or DocumentReplaced, which fits it again. Input goes to
// the canvas as events; results are read from the host's records, the labels and the painted
// image.
class FakeHost : public TMapHost {
public:
    struct Move {
        TPlacementKind kind;
        int32_t index;
        float x, z;
    };
    const TMapLists& MapDocument() const override { return doc; }
    void MapPlacementClicked(TPlacementKind kind, int32_t index) override { clicks.push_back({kind, index}); }
    // The move is only recorded; doc stays as it was although true is returned. The mark therefore
    // keeps its old place, and the drag test can start one drag after another from the same pixel.
    bool MapMovePlacement(TPlacementKind kind, int32_t index, float x, float z) override
    {
        moves.push_back({kind, index, x, z});
        return true;
    }
    bool MapMovePlacements(const TPlacementSet& set, float dx, float dz) override
    {
        groupMoves.push_back({set, dx, dz});
        return true;
    }
    struct GroupMove {
        TPlacementSet set;
        float dx, dz;
    };
    TMapLists doc;
    std::vector<mapview::TPlacementRef> clicks;
    std::vector<Move> moves;
    std::vector<GroupMove> groupMoves;
};

class MapWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Test mode is switched on before the settings are touched. They are cleared here and
        // again in TearDown, so that flips or geometry stored by one test do not reach the next.
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        // Keysite 0, airbase 0 and SAM 0 on a triangle around (1250, 2250).
        host.doc.listKeysites = {{0, 1000, 2000}};
        host.doc.listAirbases = {{1500, 2000, "Alpha"}};
        host.doc.listSAMs = {{1000, 2500}};
    }
    void TearDown() override { QSettings().clear(); }

    // Opens the window with the canvas at 400 x 300, 0.5 px a unit, centred
    // on (1250, 2250).
    void Open()
    {
        map = std::make_unique<TfrmMap>(host);
        map->DocumentReplaced();
        map->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(map.get()));
        Canvas()->setFixedSize(400, 300);
        QCoreApplication::processEvents();
        SetView(1250, 2250, 0.5);
    }
    void SetView(double cx, double cz, double scale)
    {
        Canvas()->View().SetSize(400, 300);
        Canvas()->View().CenterOn(cx, cz);
        Canvas()->View().SetScale(scale);
        Canvas()->update();
    }
    TMapCanvas* Canvas() { return map->Canvas(); }
    QPoint At(double x, double z) { return Canvas()->ToScreen(x, z).toPoint(); }
    // Paints the widget anew on every call and so shows the current state; a test that reads
    // several points of one state can take a single image instead.
    QColor PixelAt(double x, double z) { return Canvas()->grab().toImage().pixelColor(At(x, z)); }
    template <class T>
    T* Find(const char* name)
    {
        T* w = map->findChild<T*>(name);
        // EXPECT_ and not ASSERT_, which returns without a value and so cannot stand in a function
        // that returns a pointer.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Declared before map: members are destroyed in reverse order, so the window goes before the
    // host it was built on.
    FakeHost host;
    std::unique_ptr<TfrmMap> map;
};

TEST_F(MapWindowTest, WindowNamesAndTitle)
{
    Open();
    EXPECT_EQ(map->objectName(), "frmMap");
    EXPECT_EQ(map->windowTitle(), QString::fromUtf8("Map \u2013 Tessera Editor"));
    EXPECT_TRUE(map->isWindow());
    EXPECT_FALSE(map->isModal());
    EXPECT_EQ(Canvas()->objectName(), "mapCanvas");
    EXPECT_EQ(Canvas()->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(Canvas()->accessibleName(), "Map");
    EXPECT_TRUE(Canvas()->accessibleDescription().startsWith("1 keysite, 1 airbase and 1 SAM"))
        << Canvas()->accessibleDescription().toStdString();
}

TEST_F(MapWindowTest, EachPlacementIsDrawnInItsKindsColourAtItsPosition)
{
    Open();
    // Known view: (1250, 2250) in the middle, 0.5 px a unit, Z upward.
    EXPECT_EQ(At(1000, 2000), QPoint(75, 275));
    EXPECT_EQ(At(1000, 2500), QPoint(75, 25));
    const QImage image = Canvas()->grab().toImage();
    struct Case {
        TPlacementKind kind;
        double x, z;
    };
    for (const Case& c : {Case {TPlacementKind::Keysite, 1000, 2000}, Case {TPlacementKind::Airbase, 1500, 2000},
                          Case {TPlacementKind::Sam, 1000, 2500}})
        EXPECT_EQ(image.pixelColor(At(c.x, c.z)), TMapCanvas::KindColour(c.kind)) << int(c.kind);
    // Between the marks: the background.
    EXPECT_NE(image.pixelColor(At(1250, 2250) + QPoint(7, 7)), TMapCanvas::KindColour(TPlacementKind::Keysite));

    // Hidden in the legend: gone; flipped X: mirrored.
    Find<QCheckBox>("chbShowSams")->setChecked(false);
    EXPECT_NE(PixelAt(1000, 2500), TMapCanvas::KindColour(TPlacementKind::Sam));
    Find<QCheckBox>("chbFlipX")->setChecked(true);
    // The flip mirrors about the middle of the canvas: 400 - 75 = 325. That is where the airbase
    // was drawn before, so finding the keysite's colour there shows that the marks moved and not
    // only the coordinates.
    EXPECT_EQ(At(1000, 2000), QPoint(325, 275));
    EXPECT_EQ(PixelAt(1000, 2000), TMapCanvas::KindColour(TPlacementKind::Keysite));
}

TEST_F(MapWindowTest, MarksAreDrawnAtTheDevicePixelRatio)
{
    Open();
    for (double dpr : {1.0, 1.5, 2.0}) {
        // The image has 400 x 300 times dpr device pixels, and the ratio set on it keeps its
        // logical size at 400 x 300, so Render gets the same rectangle each time.
        QImage image(QSize(400, 300) * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        Canvas()->Render(image, QRect(0, 0, 400, 300), Canvas()->View());
        // pixelColor counts device pixels, hence the factor: at 1.5 the logical point (75, 25)
        // becomes (112.5, 37.5), rounded to (113, 38).
        const QPoint centre = (Canvas()->ToScreen(1000, 2500) * dpr).toPoint();
        const QColor sam = TMapCanvas::KindColour(TPlacementKind::Sam);
        EXPECT_EQ(image.pixelColor(centre), sam) << dpr;
        // The mark is as wide in logical pixels at every scale: more device pixels.
        int run = 0;
        // Counts from the centre to the right, so run is about half the mark's width. The limits
        // grow with the ratio: 3 to 6 pixels at 1.0, 4 to 9 at 1.5, 6 to 12 at 2.0.
        for (int x = centre.x(); x < image.width() && image.pixelColor(x, centre.y()) == sam; ++x)
            ++run;
        EXPECT_GE(run, int(3 * dpr)) << dpr;
        EXPECT_LE(run, int(6 * dpr)) << dpr;
    }
}

TEST_F(MapWindowTest, NonFinitePositionsAreLeftOutAndFarOnesStayInTheFit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    host.doc.listSAMs.push_back({nan, 5});
    host.doc.listSAMs.push_back({5, -inf});
    // Close to the largest finite float, about 3.4e38, yet still a number: it has to be counted,
    // drawn and fitted, unlike the two SAMs above, where one bad coordinate is enough to leave
    // them out.
    host.doc.listAirbases.push_back({3e38f, 3e38f, "Far"});
    Open();
    Canvas()->FitAll();
    const mapview::TMapView& v = Canvas()->View();
    ASSERT_TRUE(std::isfinite(v.Scale()) && v.Scale() > 0 && std::isfinite(v.CenterX()) && std::isfinite(v.CenterZ()));
    // Against a span of 3e38 the 500 units between the three near marks vanish, so they share
    // practically one point; what matters is that it lies on the canvas.
    for (auto [x, z] : {std::pair {1000.0, 2000.0}, {1500.0, 2000.0}, {1000.0, 2500.0}, {3e38, 3e38}}) {
        const QPointF p = Canvas()->ToScreen(x, z);
        EXPECT_TRUE(QRectF(Canvas()->rect()).contains(p)) << x << "," << z;
    }
    EXPECT_EQ(Find<QLabel>("lblNotDrawn")->text(), "Not drawn (position not a number): 2");
    EXPECT_EQ(Find<QCheckBox>("chbShowSams")->text(), "SA&Ms: 1");
    EXPECT_EQ(Find<QCheckBox>("chbShowAirbases")->text(), "&Airbases: 2");
    // Far off, both the outlier and the rest can be zoomed and panned to.
    QTest::keyClick(Canvas(), Qt::Key_Minus);
    // One press multiplies the scale by 1.5, so 300 of them would come to more than 10^52 if
    // nothing stopped them. The view has to survive that and still paint.
    for (int i = 0; i < 300; ++i)
        QTest::keyClick(Canvas(), Qt::Key_Plus);
    QTest::keyClick(Canvas(), Qt::Key_Left);
    EXPECT_FALSE(Canvas()->grab().toImage().isNull());
    QTest::keyClick(Canvas(), Qt::Key_Home);
    EXPECT_EQ(Canvas()->View().Scale(), v.Scale());
}

TEST_F(MapWindowTest, ClickOnAMarkReportsItAndHighlightsIt)
{
    Open();
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, At(1500, 2000) + QPoint(2, -1));
    ASSERT_EQ(host.clicks.size(), 1u);
    EXPECT_EQ(host.clicks[0], (mapview::TPlacementRef {TPlacementKind::Airbase, 0}));
    EXPECT_EQ(Canvas()->Selection(), host.clicks[0]);
    EXPECT_TRUE(host.moves.empty());
    // Empty space selects nothing.
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, At(1250, 2250));
    EXPECT_EQ(host.clicks.size(), 1u);
}

TEST_F(MapWindowTest, DragMovesAChosenMarkByTheRoundedOffsetAndEscPutsItBack)
{
    host.doc.listSAMs[0] = {1000.3f, 2500.7f};
    Open();
    const int far = QApplication::startDragDistance() + 20;
    // The fractional position rounds to pixel (75, 25). All drags below start from this pixel,
    // which is why the view is set back after the one that pans.
    const QPoint from = At(1000.3, 2500.7), to = from + QPoint(far, 3);
    // Not chosen yet: the drag pans and moves nothing.
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Canvas(), from + QPoint(far / 2, 0));
    QTest::mouseMove(Canvas(), to);
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, to);
    EXPECT_TRUE(host.moves.empty());
    // The map follows the cursor, so dragging it right moves the centre left by 2 units a pixel:
    // with far = 30, from 1250 to 1190.
    EXPECT_DOUBLE_EQ(Canvas()->View().CenterX(), 1250 - 2 * far);
    SetView(1250, 2250, 0.5);

    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, from);
    ASSERT_EQ(host.clicks.size(), 1u);
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Canvas(), from + QPoint(far / 2, 0));
    QTest::mouseMove(Canvas(), to);
    EXPECT_TRUE(Canvas()->Dragging());
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, to);
    ASSERT_EQ(host.moves.size(), 1u);
    const FakeHost::Move m = host.moves[0];
    EXPECT_EQ(m.kind, TPlacementKind::Sam);
    EXPECT_EQ(m.index, 0);
    // 2 units a pixel: the offset is rounded to the nearest 2, the position
    // keeps its fraction.
    EXPECT_EQ(m.x, float(double(1000.3f) + 2 * far));
    EXPECT_EQ(m.z, float(double(2500.7f) - 6));
    EXPECT_EQ(host.clicks.size(), 1u) << "a drag is no click";
    // Straight sideways: Z as it was, to the bit.
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Canvas(), from + QPoint(far / 2, 0));
    QTest::mouseMove(Canvas(), from + QPoint(far, 0));
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, from + QPoint(far, 0));
    ASSERT_EQ(host.moves.size(), 2u);
    EXPECT_EQ(host.moves[1].z, 2500.7f);
    // Drops the sideways move, so that the counts below are again about the first drag alone.
    host.moves.pop_back();

    // Esc before the release: nothing moves, the mark is drawn where it was.
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Canvas(), from + QPoint(far / 2, 0));
    QTest::mouseMove(Canvas(), to);
    QTest::keyClick(Canvas(), Qt::Key_Escape);
    EXPECT_FALSE(Canvas()->Dragging());
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, to);
    EXPECT_EQ(host.moves.size(), 1u);
    EXPECT_EQ(PixelAt(1000, 2500), TMapCanvas::KindColour(TPlacementKind::Sam));

    // Less than the drag distance is a click.
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
    // One pixel short of the drag distance, so the release counts as a click: the second one,
    // after the click that chose the mark.
    QTest::mouseMove(Canvas(), from + QPoint(QApplication::startDragDistance() - 1, 0));
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, from + QPoint(QApplication::startDragDistance() - 1, 0));
    EXPECT_EQ(host.moves.size(), 1u);
    EXPECT_EQ(host.clicks.size(), 2u);
}

TEST_F(MapWindowTest, DraggingEmptySpacePansAndTheStatusShowsTheCursorPosition)
{
    Open();
    const QPoint from = At(1250, 2250);
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Canvas(), from + QPoint(20, 0));
    QTest::mouseMove(Canvas(), from + QPoint(40, 10));
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, from + QPoint(40, 10));
    EXPECT_TRUE(host.moves.empty());
    // The total offset from the press counts, not the sum over the events: 40 pixels right is 80
    // units off X. Dragging 10 pixels down brings higher ground into view, so Z rises by 20.
    EXPECT_DOUBLE_EQ(Canvas()->View().CenterX(), 1250 - 80);
    EXPECT_DOUBLE_EQ(Canvas()->View().CenterZ(), 2250 + 20);

    SetView(1250, 2250, 0.5);
    QTest::mouseMove(Canvas(), At(1000, 2500));
    EXPECT_EQ(Find<QLabel>("lblMapCursor")->text(), "X=1000  Z=2500");
}

TEST_F(MapWindowTest, HoverTipIsTheKindAndTheListLine)
{
    host.doc.listKeysites.push_back({7, -20.0625f, 0.1f});
    Open();
    SetView(0, 0, 1);
    // The event is sent directly, which spares waiting for the hover delay. It carries the
    // position twice, in canvas and in screen coordinates.
    QHelpEvent tip(QEvent::ToolTip, At(-20.0625, 0.1), Canvas()->mapToGlobal(At(-20.0625, 0.1)));
    QApplication::sendEvent(Canvas(), &tip);
    EXPECT_EQ(QToolTip::text(), "Keysite " + QString::fromStdString(KeysiteLine(1, host.doc.listKeysites[1])));
    // The check above ties the tip to the list's own formatter; this one pins the text itself.
    // -20.0625 lies exactly between two values of three decimals and is expected to round away
    // from zero, to -20.063.
    EXPECT_EQ(QToolTip::text(), "Keysite # 1  Template #  7 X=-20.063 Z=0.100");
    QToolTip::hideText();
}

TEST_F(MapWindowTest, KeysZoomPanFitAndGoToTheSelection)
{
    Open();
    Canvas()->FitAll();
    const double fitted = Canvas()->View().Scale();
    Canvas()->setFocus();
    QTest::keyClick(Canvas(), Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(Canvas()->View().Scale(), fitted * 1.5);
    QTest::keyClick(Canvas(), Qt::Key_Minus);
    QTest::keyClick(Canvas(), Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(Canvas()->View().Scale(), fitted / 1.5);
    const double cx = Canvas()->View().CenterX();
    QTest::keyClick(Canvas(), Qt::Key_Right);
    EXPECT_GT(Canvas()->View().CenterX(), cx);
    QTest::keyClick(Canvas(), Qt::Key_Home);
    EXPECT_DOUBLE_EQ(Canvas()->View().Scale(), fitted);
    EXPECT_DOUBLE_EQ(Canvas()->View().CenterX(), 1250);

    map->ShowPlacement(TPlacementKind::Sam, 0);
    QTest::keyClick(Canvas(), Qt::Key_F);
    EXPECT_GT(Canvas()->View().Scale(), fitted);
    EXPECT_EQ(Canvas()->ToScreen(1000, 2500), QPointF(200, 150));
}

TEST_F(MapWindowTest, ASelectedLineIsHighlightedAndCentredOnlyWhenOutOfView)
{
    host.doc.listSAMs.push_back({9000, 9000});
    Open();
    // The view spans 800 x 600 units, X from 850 to 1650 and Z from 1950 to 2550. SAM 0 at (1000,
    // 2500) is inside, SAM 1 at (9000, 9000) far outside.
    map->ShowPlacement(TPlacementKind::Sam, 0); // in view: stays where it is
    EXPECT_EQ(Canvas()->Selection(), (mapview::TPlacementRef {TPlacementKind::Sam, 0}));
    EXPECT_EQ(Canvas()->View().CenterX(), 1250);
    const QImage plain = Canvas()->grab().toImage();
    map->ShowPlacement(TPlacementKind::Sam, 1); // out of view: centred
    EXPECT_EQ(Canvas()->ToScreen(9000, 9000), QPointF(200, 150));
    const QImage image = Canvas()->grab().toImage();
    // The highlight ring is black around the mark.
    EXPECT_EQ(image.pixelColor(QPoint(200 + 9, 150)), QColor(Qt::black));
    map->ShowPlacement(TPlacementKind::Sam, -1);
    EXPECT_FALSE(Canvas()->Selection().Valid());
    EXPECT_NE(plain, image);
}

TEST_F(MapWindowTest, SavedPngAndSvgLoadBack)
{
    Open();
    TempDir dir;
    const QString png = QString::fromStdString((dir / "map.png").string());
    const QString svg = QString::fromStdString((dir / "map.svg").string());
    ASSERT_TRUE(map->SaveImage(png, QSize(800, 600)));
    QImageReader reader(png);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(800, 600));
    // Twice the view's size: the same area, twice the scale.
    EXPECT_EQ(image.pixelColor((Canvas()->ToScreen(1500, 2000) * 2).toPoint()),
              TMapCanvas::KindColour(TPlacementKind::Airbase));

    ASSERT_TRUE(map->SaveImage(svg));
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 400, 300));
    QImage drawn(400, 300, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before the SVG is painted over it.
    drawn.fill(Qt::white);
    QPainter p(&drawn);
    renderer.render(&p);
    p.end();
    EXPECT_EQ(drawn.pixelColor(At(1000, 2000)), TMapCanvas::KindColour(TPlacementKind::Keysite));
}

TEST_F(MapWindowTest, FlipsAndGeometryAreRemembered)
{
    Open();
    Find<QCheckBox>("chbFlipZ")->setChecked(true);
    map->resize(700, 500);
    map->hide();
    map.reset();
    // A second window on the same host can know the flip and the size only from what the first one
    // stored. The first is destroyed beforehand, so that its saving is over.
    map = std::make_unique<TfrmMap>(host);
    EXPECT_TRUE(Find<QCheckBox>("chbFlipZ")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("chbFlipX")->isChecked());
    EXPECT_TRUE(Canvas()->View().FlipZ());
    EXPECT_EQ(map->size(), QSize(700, 500));
}

TEST_F(MapWindowTest, ChangesAreRedrawnAndAReplacedDocumentRefits)
{
    Open();
    host.doc.listSAMs.push_back({1200, 2100});
    // The map is told after the document has changed, since it reads the document through the
    // host; until then its legend and marks may be out of date.
    map->DocumentChanged();
    EXPECT_EQ(Find<QCheckBox>("chbShowSams")->text(), "SA&Ms: 2");
    EXPECT_EQ(PixelAt(1200, 2100), TMapCanvas::KindColour(TPlacementKind::Sam));
    EXPECT_EQ(Canvas()->View().Scale(), 0.5) << "a change keeps the view";

    host.doc = {};
    host.doc.listKeysites = {{0, -50000, -50000}, {0, 50000, 50000}};
    map->DocumentReplaced();
    EXPECT_DOUBLE_EQ(Canvas()->View().CenterX(), 0);
    EXPECT_EQ(PixelAt(50000, 50000), TMapCanvas::KindColour(TPlacementKind::Keysite));
    EXPECT_TRUE(Canvas()->accessibleDescription().startsWith("2 keysites, 0 airbases and 0 SAMs"));
}

} // namespace

namespace {

// Pixels darker than the grid, its labels excepted: the text in the middle.
int DarkPixelsInTheMiddle(const QImage& image)
{
    int dark = 0;
    // The block is 240 x 60 pixels around the middle (200, 150) of the 400 x 300 canvas. Each
    // comparison adds 1 or 0 to the count.
    for (int y = 120; y < 180; ++y)
        for (int x = 80; x < 320; ++x)
            dark += qGray(image.pixel(x, y)) < 120;
    return dark;
}

TEST_F(MapWindowTest, AnEmptyMapSaysSo)
{
    host.doc = {};
    Open();
    EXPECT_GT(DarkPixelsInTheMiddle(Canvas()->grab().toImage()), 50);
    // Only positions that are not numbers: still nothing to draw.
    host.doc.listSAMs = {{std::nanf(""), 0}};
    map->DocumentReplaced();
    EXPECT_GT(DarkPixelsInTheMiddle(Canvas()->grab().toImage()), 50);
    // Two placements in the corners: the middle is empty.
    host.doc.listSAMs = {{0, 0}, {1000, 1000}};
    // The fit pushes the two marks out towards opposite corners, clear of the counted block, so a
    // count of 0 also proves that the message is gone.
    map->DocumentReplaced();
    EXPECT_EQ(DarkPixelsInTheMiddle(Canvas()->grab().toImage()), 0);
}

} // namespace
