#pragma once
// Single-selection list of text lines. The selected line is the selection,
// never Qt's current index. OnClick reports a user's choice by mouse or keyboard
// only; the program's calls never emit it.

#include <QListView>
#include <QString>
#include <QStringList>
#include <functional>

class TListBoxModel;

class TListBox : public QListView {
    Q_OBJECT

public:
    explicit TListBox(QWidget* parent = nullptr);

    void Clear();
    int Add(const QString& line);
    void SetLine(int i, const QString& text);
    QString Line(int i) const;
    int Count() const;
    // Replaces all lines at once; nothing is selected afterwards.
    void SetLines(const QStringList& lines);
    // The same for `count` lines made on demand by line(row): a long list costs
    // nothing until its rows are shown. Add and SetLine still store their text.
    void SetLineSource(int count, std::function<QString(int)> line);

    // The selected row, -1 for none.
    int ItemIndex() const;
    // -1 (or any row outside the list) clears the selection.
    void SetItemIndex(int i);

signals:
    void OnClick();
    void OnExit();
    // A double-click with the left button on a line, after the OnClick of
    // its second press.
    void OnDblClick();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TListBoxModel* model_;
};
