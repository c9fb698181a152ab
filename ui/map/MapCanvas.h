#pragma once
// The drawing area of the map window: one widget that paints the exposed
// part of the view, with the marks written straight into an image and only
// the visible buckets of the spatial index visited.

#include "document/MapDocument.h"
#include "ui/map/MapGeometry.h"
#include "ui/map/MapScene.h"
#include "ui/map/MapSelection.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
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

    // Chooses one placement alone (an invalid ref: none); with centre, brings
    // it into the middle when it lies outside the view.
    void SetSelection(const mapview::TPlacementRef& ref, bool centre);
    // The one placement chosen, invalid when none or many are.
    mapview::TPlacementRef Selection() const { return selected_.Single(); }
    const mapview::TMapSelection& Selected() const { return selected_; }
    void SetSelected(const mapview::TMapSelection& selection);
    // Every placement of a shown kind (Ctrl+A).
    void SelectAll();
    // Drawn with a halo (the matches of Find); current is centred.
    void SetHighlights(mapview::TMapSelection highlights, const mapview::TPlacementRef& current);
    const mapview::TMapSelection& Highlights() const { return highlights_; }
    // Where a paste goes: the pointer, or the point of the context menu, or
    // the middle of the view when the pointer is elsewhere.
    void PointerWorld(double& x, double& z) const;

    // The record's line exactly as its list shows it.
    QString PlacementLine(const mapview::TPlacementRef& ref) const;
    // The hover tip: the kind, then the line ("SAM # 2  X=...").
    QString PlacementTip(const mapview::TPlacementRef& ref) const;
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
    // A drag of the one chosen placement: its new position (an axis the
    // pointer did not move along kept bit for bit).
    void PlacementDropped(TPlacementKind kind, int32_t index, float x, float z);
    // A drag of many: the offset, rounded as one placement's is.
    void SelectionDropped(float dx, float dz);
    // The user changed what is chosen.
    void SelectionChanged();
    void ContextMenuRequested(const QPoint& globalPos);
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
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class DragMode { None, Pending, Pan, Mark, Band };
    struct Sprite {
        int dx, dy;
        uint32_t argb;
    };

    // What follows a new index: the choice, the description, a repaint.
    void Reindexed();
    void ViewMoved();
    void UpdateDescription();
    void ReportCursor(QPointF pos);
    void CancelDrag();
    // A click (no drag) with the modifiers held at the press.
    void Clicked();
    // The user's choice changed: tell, and a choice of one is its line's.
    void UserSelected();
    const std::vector<Sprite>& SpriteOf(TPlacementKind kind, double dpr) const;
    const std::vector<Sprite>& RingOf(bool halo, double dpr) const;
    void DrawGrid(QPainter& p, const QRect& area, const mapview::TMapView& view) const;
    // Returns where the labels went.
    std::vector<QRectF> DrawLabels(QPainter& p, const mapview::TMapView& view) const;

    const TMapLists* document_ = nullptr;
    mapview::TMapScene scene_;
    mapview::TMapView view_;
    mapview::TKindMask shown_ {true, true, true};
    mapview::TMapSelection selected_;
    mapview::TMapSelection highlights_;
    std::array<int32_t, mapview::kKinds> counts_ {}; // records at the last rebuild
    bool fitted_ = false; // the view is still the fit: a resize fits again

    DragMode drag_ = DragMode::None;
    QPoint pressPos_;
    QPointF dragPos_;
    Qt::KeyboardModifiers pressModifiers_;
    mapview::TPlacementRef dragged_; // the mark under the press
    std::optional<QPoint> menuPos_;  // while the context menu is open

    QImage buffer_;
    mutable std::array<std::vector<Sprite>, mapview::kKinds> sprites_;
    mutable std::array<std::vector<Sprite>, 2> rings_; // chosen, halo
    mutable double spriteDpr_ = 0;
};
