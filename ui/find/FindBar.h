#pragma once
// The find bar under the main form: a phrase typed into edtFind is found as
// it is typed, Next and Previous (Enter, F3 and with Shift) step through the
// matches, wrapping, and lblFindCount says which ("2 of 3", "No match").
// Esc closes it and leaves what was found selected. It reaches the window
// that owns the document only through TFindHost.

#include "ui/find/FindIndex.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// What the find bar needs from the window that owns the document.
class TFindHost {
public:
    virtual ~TFindHost() = default;
    virtual const TMapLists& FindDocument() const = 0;
    // Where the user stands when the search starts: the record or template of
    // the control `from` (which had the focus before the bar took it); an
    // invalid match for none.
    virtual findtext::TMatch FindStart(const QWidget* from) const = 0;
    // Brings a match on show as a user's choice of it would.
    virtual void ShowFound(const findtext::TMatch& match) = 0;
    // Every match while the bar is open (null: none, the bar closed) and the
    // one on show.
    virtual void HighlightFound(const findtext::TFindIndex& index, const findtext::TFindResult* result,
                                const findtext::TMatch& current) = 0;
    // After Esc: the focus goes back to what shows the match.
    virtual void FocusFound(const findtext::TMatch& match) = 0;
};

class TFindBar : public QWidget {
    Q_OBJECT

public:
    explicit TFindBar(TFindHost& host, QWidget* parent = nullptr);
    ~TFindBar() override;

    // Shows the bar with the focus and the text selected in edtFind.
    void Open();
    void Close();
    QLineEdit* Edit() const { return edtFind_; }

public slots:
    void FindNext();
    void FindPrevious();
    // The document changed: the count follows, the selection stays.
    void DocumentChanged();
    // Tells the host every match again (a map that has just opened).
    void HighlightAgain();

signals:
    void Opened(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TextChanged();
    void Search();
    void Go(size_t entry);
    void ShowCount();
    void Refresh();

    TFindHost& host_;
    QLineEdit* edtFind_;
    QPushButton* btnNext_;
    QPushButton* btnPrevious_;
    QLabel* lblFindCount_;
    findtext::TFindIndex index_;
    findtext::TFindResult result_;
    bool indexed_ = false;
    bool refreshQueued_ = false;
    size_t current_ = findtext::TFindResult::kNone; // the match on show
    size_t anchor_ = 0;                            // where the next search starts
    QPointer<QWidget> returnTo_;                   // the focus before the bar took it
};
