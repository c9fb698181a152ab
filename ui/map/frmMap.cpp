/*
 * Builds the map window around a canvas, with its toolbar, legend and image export. Clicks and
 * drops arrive as canvas signals and are passed on to host_; no edit to the document is made here.
 * In the other direction DocumentChanged, DocumentReplaced and ShowPlacement bring outside changes
 * to the canvas. The legend takes its counts from the canvas's scene, so UpdateLegend has to
 * follow each rebuild of it. Flips and geometry are read from QSettings in the constructor and
 * written back when a flip changes or the window hides.
 */
#include "ui/map/frmMap.h"

#include "ui/map/MapCanvas.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QHideEvent>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Stored settings are found by these keys; changing one makes its saved value fall back to the
// default.
const char* const kGeometry = "map/geometry";
const char* const kFlipX = "map/flipX";
const char* const kFlipZ = "map/flipZ";

QIcon MarkIcon(TPlacementKind kind)
{
    QPixmap pixmap(16, 16);
    // A new pixmap's contents are undefined, so it is cleared before the mark is drawn around its
    // middle, (8, 8).
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    TMapCanvas::DrawMark(p, kind, QPointF(8, 8), 11);
    return QIcon(pixmap);
}

// Asks for the size of the picture, starting at the view's.
std::optional<QSize> AskImageSize(QWidget* parent, QSize proposed)
{
    QDialog dialog(parent);
    dialog.setWindowTitle("Image size");
    auto* form = new QFormLayout(&dialog);
    auto* width = new QSpinBox(&dialog);
    auto* height = new QSpinBox(&dialog);
    for (QSpinBox* s : {width, height}) {
        // The range has to be set before the value: a spin box starts with a maximum of 99 and
        // would cut a proposed width of 820 down to that. The lower limit also means that an
        // accepted size is never empty. At the upper one a PNG's image takes 16384 * 16384 * 4
        // bytes, which is 1 GiB.
        s->setRange(16, 16384);
        s->setSuffix(" px");
    }
    width->setObjectName("sedImageWidth");
    height->setObjectName("sedImageHeight");
    width->setValue(proposed.width());
    height->setValue(proposed.height());
    form->addRow("&Width:", width);
    form->addRow("&Height:", height);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return QSize(width->value(), height->value());
}

} // namespace

TfrmMap::TfrmMap(TMapHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , host_(host)
    , canvas_(new TMapCanvas(this))
{
    setObjectName("frmMap");
    setWindowTitle(QStringLiteral("Map \u2013 Tessera Editor"));
    resize(820, 640);

    auto* btnFit = new QPushButton("&Fit all", this);
    btnFit->setObjectName("btnMapFit");
    btnFit->setToolTip("Show every placement (Home)");
    btnFit->setAutoDefault(false);
    chbFlipX_ = new QCheckBox("Flip &X", this);
    chbFlipX_->setObjectName("chbFlipX");
    chbFlipX_->setToolTip("X grows to the left");
    chbFlipZ_ = new QCheckBox("Flip &Z", this);
    chbFlipZ_->setObjectName("chbFlipZ");
    chbFlipZ_->setToolTip("Z grows downward");
    auto* btnSave = new QPushButton("&Save image\u2026", this);
    btnSave->setObjectName("btnSaveImage");
    btnSave->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(btnFit);
    top->addWidget(chbFlipX_);
    top->addWidget(chbFlipZ_);
    top->addStretch(1);
    top->addWidget(btnSave);

    auto* legend = new QHBoxLayout;
    // Indexed by kind, as are shown_ and the labels in UpdateLegend: all three rely on the kinds
    // being numbered keysite, airbase, SAM.
    const char* names[] = {"chbShowKeysites", "chbShowAirbases", "chbShowSams"};
    for (int k = 0; k < mapview::kKinds; ++k) {
        auto* box = new QCheckBox(this);
        box->setObjectName(names[k]);
        box->setChecked(true);
        box->setIcon(MarkIcon(TPlacementKind(k)));
        shown_[size_t(k)] = box;
        connect(box, &QCheckBox::toggled, this, [this, k](bool on) { canvas_->SetShown(TPlacementKind(k), on); });
    }
    // Left to right as the main window lists them.
    for (QCheckBox* box : shown_)
        legend->addWidget(box);
    lblNotDrawn_ = new QLabel(this);
    lblNotDrawn_->setObjectName("lblNotDrawn");
    lblNotDrawn_->setTextFormat(Qt::PlainText);
    legend->addWidget(lblNotDrawn_);
    legend->addStretch(1);
    lblSelection_ = new QLabel(this);
    lblSelection_->setObjectName("lblMapSelection");
    // ShowStatus puts text from outside into this label; as plain text, characters that look like
    // markup are shown as they are.
    lblSelection_->setTextFormat(Qt::PlainText);
    legend->addWidget(lblSelection_);
    lblCursor_ = new QLabel(this);
    lblCursor_->setObjectName("lblMapCursor");
    lblCursor_->setTextFormat(Qt::PlainText);
    lblCursor_->setMinimumWidth(220);
    lblCursor_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    legend->addWidget(lblCursor_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(canvas_, 1);
    layout->addLayout(legend);

    // Each call places its second widget right after its first, so the pairs have to be chained in
    // this order.
    setTabOrder(canvas_, btnFit);
    setTabOrder(btnFit, chbFlipX_);
    setTabOrder(chbFlipX_, chbFlipZ_);
    setTabOrder(chbFlipZ_, btnSave);
    setTabOrder(btnSave, shown_[0]);
    setTabOrder(shown_[0], shown_[1]);
    setTabOrder(shown_[1], shown_[2]);

    QSettings settings;
    // The boxes are set before their signals are connected, so loading does not write the settings
    // back. That is also why the canvas is given the flips by hand here.
    chbFlipX_->setChecked(settings.value(kFlipX, false).toBool());
    chbFlipZ_->setChecked(settings.value(kFlipZ, false).toBool());
    canvas_->SetFlip(chbFlipX_->isChecked(), chbFlipZ_->isChecked());
    // Without a stored geometry the array is empty, restoreGeometry fails and the size set above
    // stays.
    restoreGeometry(settings.value(kGeometry).toByteArray());

    auto flip = [this] {
        canvas_->SetFlip(chbFlipX_->isChecked(), chbFlipZ_->isChecked());
        SaveSettings();
    };
    connect(chbFlipX_, &QCheckBox::toggled, this, flip);
    connect(chbFlipZ_, &QCheckBox::toggled, this, flip);
    connect(btnFit, &QPushButton::clicked, canvas_, &TMapCanvas::FitAll);
    connect(btnSave, &QPushButton::clicked, this, &TfrmMap::btnSaveImageClick);
    // An empty x clears the label.
    connect(canvas_, &TMapCanvas::CursorMoved, this, [this](const QString& x, const QString& z) {
        lblCursor_->setText(x.isEmpty() ? QString() : "X=" + x + "  Z=" + z);
    });
    connect(canvas_, &TMapCanvas::PlacementClicked, this,
            [this](TPlacementKind kind, int32_t index) { host_.MapPlacementClicked(kind, index); });
    connect(canvas_, &TMapCanvas::PlacementDropped, this, [this](TPlacementKind kind, int32_t index, float x, float z) {
        host_.MapMovePlacement(kind, index, x, z);
    });
    // The signal carries only the offset; which placements move is read from the canvas's
    // selection at the moment of the drop. PlacementDropped differs in naming one placement and
    // its new position.
    connect(canvas_, &TMapCanvas::SelectionDropped, this,
            [this](float dx, float dz) { host_.MapMovePlacements(canvas_->Selected().AsSet(), dx, dz); });
    connect(canvas_, &TMapCanvas::SelectionChanged, this, &TfrmMap::UpdateSelectionStatus);
    connect(canvas_, &TMapCanvas::ContextMenuRequested, this, [this](const QPoint& at) {
        if (editActions_.isEmpty())
            return;
        QMenu menu(this);
        menu.addActions(editActions_);
        // exec takes global screen coordinates, so the canvas has to send the position in those.
        menu.exec(at);
    });

    // Needs a host that can already hand out its document while this constructor runs.
    canvas_->SetDocument(&host_.MapDocument());
    UpdateLegend();
    setFocusProxy(canvas_);
}

TfrmMap::~TfrmMap() = default;

// Adding the actions to the window as well lets their shortcuts work while it is active, not just
// from the context menu. The list holds plain pointers and takes no ownership, so the actions have
// to live as long as the menu can be opened.
void TfrmMap::SetEditActions(const QList<QAction*>& actions)
{
    editActions_ = actions;
    addActions(actions);
}

void TfrmMap::ShowFindMatches(mapview::TMapSelection matches, const mapview::TPlacementRef& current)
{
    canvas_->SetHighlights(std::move(matches), current);
}

// Shares its label with the selection text, so the next change of selection replaces it.
void TfrmMap::ShowStatus(const QString& text) { lblSelection_->setText(text); }

void TfrmMap::UpdateSelectionStatus()
{
    lblSelection_->setText(QString::fromStdString(mapview::SelectionText(canvas_->Selected())));
}

void TfrmMap::SaveSettings() const
{
    QSettings settings;
    settings.setValue(kFlipX, chbFlipX_->isChecked());
    settings.setValue(kFlipZ, chbFlipZ_->isChecked());
    // A window that was never shown has no geometry worth keeping, and saving it would overwrite
    // the stored one.
    if (shownOnce_)
        settings.setValue(kGeometry, saveGeometry());
}

void TfrmMap::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Fitting waits for the first show because the layout has not yet sized the canvas while the
    // constructor runs. Later shows keep the view as it was left.
    if (!shownOnce_) {
        shownOnce_ = true;
        canvas_->FitAll(); // the window opens fitted
    }
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored. Only a show or hide made by the program is reported.
    if (!event->spontaneous())
        emit VisibilityChanged(true);
}

void TfrmMap::hideEvent(QHideEvent* event)
{
    SaveSettings();
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        emit VisibilityChanged(false);
}

void TfrmMap::UpdateLegend()
{
    const mapview::TMapScene& scene = canvas_->Scene();
    const char* labels[] = {"&Keysites: %1", "&Airbases: %1", "SA&Ms: %1"};
    // These counts cover finite positions only; the other records appear in the label for what is
    // not drawn, which is hidden when there are none.
    for (int k = 0; k < mapview::kKinds; ++k)
        shown_[size_t(k)]->setText(QString(labels[k]).arg(scene.Index(TPlacementKind(k)).Count()));
    const size_t left = scene.NonFiniteCount();
    lblNotDrawn_->setText(left == 0 ? QString() : QString("Not drawn (position not a number): %1").arg(left));
    lblNotDrawn_->setVisible(left != 0);
}

// For edits within the same document: the selection and the view are not reset here, unlike in
// DocumentReplaced.
void TfrmMap::DocumentChanged()
{
    canvas_->Rebuild();
    UpdateLegend();
}

void TfrmMap::DocumentReplaced()
{
    // The old selection is dropped first, since its indices refer to records of the previous
    // document.
    canvas_->SetSelection({}, false);
    canvas_->SetDocument(&host_.MapDocument());
    canvas_->FitAll();
    UpdateLegend();
}

mapview::TPlacementRef TfrmMap::Selection() const { return canvas_->Selection(); }

void TfrmMap::ShowPlacement(TPlacementKind kind, int32_t index)
{
    if (index < 0) {
        // A line that lost its selection takes its mark's away, not many.
        const mapview::TPlacementRef single = canvas_->Selection();
        // With a single SAM selected, a keysite line that loses its selection leaves the SAM
        // alone.
        if (single.Valid() && single.kind == kind)
            canvas_->SetSelection({}, false);
        return;
    }
    canvas_->SetSelection({kind, index}, true);
}

bool TfrmMap::SaveImage(const QString& path, QSize size)
{
    // A copy, so the view on screen does not change with the export.
    mapview::TMapView view = canvas_->View();
    if (size.isEmpty())
        size = canvas_->size();
    // The same world area, its middle kept, at the new size.
    const double factor = std::min(size.width() / view.Width(), size.height() / view.Height());
    // The factor is taken before this call because it needs the old size. Going from 800 x 600 to
    // 1600 x 900 gives min(2, 1.5) = 1.5: the whole area fits, and the spare width shows more of
    // the map at the sides.
    view.SetSize(size.width(), size.height());
    view.SetScale(view.Scale() * factor);

    if (QFileInfo(path).suffix().compare("svg", Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(size);
        svg.setResolution(96); // CSS pixels: browsers show it at the view's size
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(windowTitle());
        QPainter p;
        if (!p.begin(&svg))
            return false;
        canvas_->RenderVector(p, view);
        // Ending the painter completes the SVG, so its result is the one to return.
        return p.end();
    }
    // The pixels of a new QImage are uninitialized, so Render has to cover the whole rectangle.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    canvas_->Render(image, QRect(QPoint(0, 0), size), view);
    // The format is fixed, so any suffix other than svg still gets PNG data.
    QImageWriter writer(path, "png");
    return writer.write(image);
}

void TfrmMap::btnSaveImageClick()
{
    QFileDialog dialog(this, "Save image");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({"PNG image (*.png)", "SVG image (*.svg)"});
    dialog.setDefaultSuffix("png");
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().first();
    if (dialog.selectedNameFilter().startsWith("SVG") && QFileInfo(path).suffix().compare("svg", Qt::CaseInsensitive) != 0
        && QFileInfo(path).suffix().compare("png", Qt::CaseInsensitive) != 0)
        path += ".svg";
    // Cancelling here, as in the file dialog, returns before anything is written.
    const std::optional<QSize> size = AskImageSize(this, canvas_->size());
    if (!size)
        return;
    if (!SaveImage(path, *size))
        QMessageBox::warning(this, windowTitle(), "The image could not be written to " + path + ".");
}
