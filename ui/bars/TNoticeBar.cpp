#include "ui/bars/TNoticeBar.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

TNoticeBar::TNoticeBar(const QString& objectName, QWidget* parent)
    : QToolBar(parent)
    , text_(new QLabel(this))
    , close_(new QPushButton(QStringLiteral("\u00d7"), this))
{
    setObjectName(objectName);
    setMovable(false);
    setFloatable(false);
    // Not a toolbar to switch on and off from the window's context menu.
    toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QToolBar { background: #fff4c2; border-bottom: 1px solid #d9c77a; spacing: 6px;"
                                 " padding: 2px 4px; }"));
    text_->setObjectName(QStringLiteral("lblBarText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(text_);
    close_->setObjectName(QStringLiteral("btnBarClose"));
    close_->setToolTip(QStringLiteral("Hide this bar"));
    close_->setAccessibleName(QStringLiteral("Hide this bar"));
    close_->setFlat(true);
    close_->setFixedWidth(24);
    connect(close_, &QPushButton::clicked, this, &QWidget::hide);
    addWidget(close_);
    hide();
}

QPushButton* TNoticeBar::AddButton(const QString& objectName, const QString& text, const QString& toolTip)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    insertWidget(actions().last(), button); // before the close button
    return button;
}

void TNoticeBar::Show(const QString& text, const QString& detail)
{
    // The window keeps its width: a long text is cut in the middle, and
    // the whole of it is in the tooltip.
    const int room = std::max(200, parentWidget() ? parentWidget()->width() - 260 : 460);
    detail_ = detail;
    text_->setText(text_->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
    text_->setToolTip(detail.isEmpty() ? text : text + "\n" + detail);
    text_->setAccessibleName(text);
    text_->setAccessibleDescription(detail);
    show();
}

QString TNoticeBar::Text() const { return text_->accessibleName(); }
