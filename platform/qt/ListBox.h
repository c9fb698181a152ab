#pragma once
// Single-selection list of text lines. The selected line is the selection,
// never Qt's current index. OnClick reports a user's choice by mouse or keyboard
// only; the program's calls never emit it.
//
// Every line is 13 pixels high, so the place of a line follows from its
// number: the view draws the lines in sight and never visits the others.
// Adding, changing or removing one line costs the same in a list of ten
// lines as in one of ten million.

#include <QAbstractItemView>
#include <QString>
#include <QStringList>
#include <functional>

class TListBoxModel;

class TListBox : public QAbstractItemView {
    Q_OBJECT

public:
    static constexpr int kLineHeight = 13;

    explicit TListBox(QWidget* parent = nullptr);
    ~TListBox() override;

    void Clear();
    int Add(const QString& line);
    void SetLine(int i, const QString& text);
    QString Line(int i) const;
    int Count() const;
    // Replaces all lines at once; nothing is selected afterwards.
    void SetLines(const QStringList& lines);
    // The same for `count` lines made on demand by line(row): a long list costs
    // nothing until its rows are shown. Add, Insert and SetLine store their
    // text only where it differs from what the source makes.
    void SetLineSource(int count, std::function<QString(int)> line);

    // A line before line i (i == Count() appends); the lines after it move
    // down, and the selected line stays selected. Nothing scrolls.
    void Insert(int i, const QString& line);
    // Line i goes and the lines after it move up; with a line source they
    // show their new text (their new numbers) when next drawn. When line i
    // was the selected one, nothing is selected afterwards. Nothing scrolls.
    void Delete(int i);
    // Lines first to last of the line source may read differently now: they
    // are made anew when next drawn. The selection stays.
    void LinesChanged(int first, int last);

    // The selected row, -1 for none.
    int ItemIndex() const;
    // -1 (or any row outside the list) clears the selection.
    void SetItemIndex(int i);
    // The first line in sight (0 for an empty list).
    int TopIndex() const;

    // How many lines the view has placed (to draw them) since it was made:
    // what a change costs beyond the lines in sight shows here.
    qint64 LinesLaidOut() const { return linesLaidOut_; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

signals:
    void OnClick();
    void OnExit();
    // A double-click with the left button on a line, after the OnClick of
    // its second press.
    void OnDblClick();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;

    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Lines that fit whole into the view (at least 1).
    int WholeLines() const;
    QModelIndex Row(int row) const;

    // Marks the scroll bar opaque where the style covers it, once it has a
    // range to show (a probe costs a first draw, which start-up need not wait for).
    void CheckScrollBar();

    TListBoxModel* model_;
    qint64 linesLaidOut_ = 0;
    bool barChecked_ = false;
};
