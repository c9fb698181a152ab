#pragma once
// The map window: every keysite, airbase and SAM at its position, following
// the lists of the window that owns the document (through TMapHost).

#include "ui/map/MapHost.h"
#include "ui/map/MapScene.h"
#include "ui/map/MapSelection.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <QList>

#include <array>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class TMapCanvas;

class TfrmMap : public QWidget {
    Q_OBJECT

public:
    // A top-level window; parent only ties its life to the owner's.
    explicit TfrmMap(TMapHost& host, QWidget* parent = nullptr);
    ~TfrmMap() override;

    TMapCanvas* Canvas() const { return canvas_; }
    // The highlighted placement (invalid: none).
    mapview::TPlacementRef Selection() const;

    // Writes the current view as PNG or SVG (by the file's extension) at
    // size, or at the view's size when size is empty.
    bool SaveImage(const QString& path, QSize size = {});

    // The editor's actions that act here too (their keys, and the context
    // menu of the map).
    void SetEditActions(const QList<QAction*>& actions);
    // The matches of Find, drawn with a halo; the current one centred.
    void ShowFindMatches(mapview::TMapSelection matches, const mapview::TPlacementRef& current);
    // A passing note in the status line, until the choice changes.
    void ShowStatus(const QString& text);

public slots:
    // After every change of the document: draw it as it now is.
    void DocumentChanged();
    // After the document was replaced (New, Load): draw it and fit the view.
    void DocumentReplaced();
    // A line was selected in a list (index -1: none in that list).
    void ShowPlacement(TPlacementKind kind, int32_t index);
    void btnSaveImageClick();

signals:
    // Shown or hidden by the program or the user (not by minimising).
    void VisibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void UpdateLegend();
    void UpdateSelectionStatus();
    void SaveSettings() const;

    TMapHost& host_;
    TMapCanvas* canvas_;
    QCheckBox* chbFlipX_;
    QCheckBox* chbFlipZ_;
    std::array<QCheckBox*, mapview::kKinds> shown_ {};
    QLabel* lblNotDrawn_;
    QLabel* lblSelection_;
    QLabel* lblCursor_;
    QList<QAction*> editActions_;
    bool shownOnce_ = false;
};
