#pragma once
// The drawing area of the map window: one widget that paints the exposed
// part of the view, with the marks written straight into an image and only
// the visible buckets of the spatial index visited.

#include "document/MapDocument.h"
#include "ui/map/MapGeometry.h"
#include "ui/map/MapScene.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QPainter;

class TMapCanvas : public QWidget {
    Q_OBJECT

public:
    explicit TMapCanvas(QWidget* parent = nullptr);

    // The document drawn (indexed anew); Rebuild after every change of it.
    void SetDocument(const TMapLists* document);
    void Rebuild();
    const mapview::TMapScene& Scene() const { return scene_; }

    mapview::TMapView& View() { return view_; }
    const mapview::TMapView& View() const { return view_; }
    QPointF ToScreen(double x, double z) const;

    void FitAll();
    void ZoomToSelection();
    void ZoomBy(double factor);
    void SetFlip(bool flipX, bool flipZ);
    void SetShown(TPlacementKind kind, bool shown);
    bool Shown(TPlacementKind kind) const { return shown_[size_t(mapview::KindIndex(kind))]; }

    // Highlights a placement (an invalid ref: none); with centre, brings it
    // into the middle when it lies outside the view.
    void SetSelection(const mapview::TPlacementRef& ref, bool centre);
    mapview::TPlacementRef Selection() const { return selection_; }

    // The record's line exactly as its list shows it.
    QString PlacementLine(const mapview::TPlacementRef& ref) const;
    mapview::TPlacementRef PlacementAt(QPointF pos) const;

    // Draws the logical rectangle `area` of a view into image, whose device
    // pixel ratio says how many pixels a logical one takes.
    void Render(QImage& image, const QRect& area, const mapview::TMapView& view) const;
    // The same with vector shapes on any painter (an SVG file).
    void RenderVector(QPainter& painter, const mapview::TMapView& view) const;

    static QColor KindColour(TPlacementKind kind);
    // The mark of a kind, centred on c, `size` logical pixels across.
    static void DrawMark(QPainter& p, TPlacementKind kind, QPointF c, double size);

    bool Dragging() const { return drag_ != DragMode::None; }

signals:
    void PlacementClicked(TPlacementKind kind, int32_t index);
    void PlacementDropped(TPlacementKind kind, int32_t index, float x, float z);
    // The world position under the pointer as a drag would write it; empty
    // texts when the pointer left.
    void CursorMoved(const QString& x, const QString& z);
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class DragMode { None, Pending, Pan, Mark };
    struct Sprite {
        int dx, dy;
        uint32_t argb;
    };

    void ViewMoved();
    void UpdateDescription();
    void ReportCursor(QPointF pos);
    void CancelDrag();
    const std::vector<Sprite>& SpriteOf(TPlacementKind kind, double dpr) const;
    void DrawGrid(QPainter& p, const QRect& area, const mapview::TMapView& view) const;
    // Returns where the labels went.
    std::vector<QRectF> DrawLabels(QPainter& p, const mapview::TMapView& view) const;

    const TMapLists* document_ = nullptr;
    mapview::TMapScene scene_;
    mapview::TMapView view_;
    mapview::TKindMask shown_ {true, true, true};
    mapview::TPlacementRef selection_;
    bool fitted_ = false; // the view is still the fit: a resize fits again

    DragMode drag_ = DragMode::None;
    QPoint pressPos_;
    QPointF dragPos_;
    mapview::TPlacementRef dragged_;

    QImage buffer_;
    mutable std::array<std::vector<Sprite>, mapview::kKinds> sprites_;
    mutable double spriteDpr_ = 0;
};
