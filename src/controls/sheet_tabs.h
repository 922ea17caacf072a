#pragma once
// The tabs of a property sheet: as many rows as the captions need within the pages' width, each
// row stretched to the full width, and the row of the selected tab next to the page. A click
// only asks for a tab; the sheet decides and then selects it.
#include <QStringList>
#include <QWidget>
#include <vector>

namespace vemaris {

class CSheetTabs : public QWidget {
    Q_OBJECT
public:
    explicit CSheetTabs(QWidget* parent = nullptr);

    void addTab(const QString& text);
    int count() const { return static_cast<int>(texts_.size()); }
    QString tabText(int index) const { return texts_.value(index); }
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    // Lays the tabs out for this width; the height follows from the rows needed.
    void setRowWidth(int width);
    int rowCount() const { return static_cast<int>(rows_.size()); }
    QRect tabRect(int index) const;

    QSize sizeHint() const override;

signals:
    void tabRequested(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int TextWidth(int index) const;
    int TabHeight() const;
    void Relayout();

    QStringList texts_;
    int current_ = -1;
    int width_ = 0;
    std::vector<std::vector<int>> rows_;  // tab indexes per row, in reading order
    std::vector<QRect> rects_;
};

} // namespace vemaris
