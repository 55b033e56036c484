// A vertical stack of category panels that scrolls as one: each panel has a
// header (caption, an expanded/collapsed picture at the left, a chevron at the
// right that turns red under the pointer) and a body whose controls are placed at
// fixed positions. Clicking a header collapses or expands its panel.
#pragma once

#include <QList>
#include <QScrollArea>
#include <QWidget>

class QPainter;

namespace qs480 {

class PanelHeader : public QWidget {
    Q_OBJECT
public:
    explicit PanelHeader(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    const QString& caption() const { return m_caption; }
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    bool isChevronHot() const { return m_hot; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintStatePicture(QPainter& p) const;
    void paintChevron(QPainter& p) const;

    QString m_caption;
    bool m_collapsed = false;
    bool m_hot = false;
    bool m_pressed = false;
};

class CollapsiblePanel : public QWidget {
    Q_OBJECT
public:
    explicit CollapsiblePanel(int headerHeight, QWidget* parent = nullptr);

    // The controls of the panel go here, at positions inside the body.
    QWidget* body() const { return m_body; }
    PanelHeader* header() const { return m_header; }

    void setCaption(const QString& caption) { m_header->setCaption(caption); }
    QString caption() const { return m_header->caption(); }

    // Height when expanded, header included; a collapsed panel is its header only.
    void setFullHeight(int height);
    int fullHeight() const { return m_fullHeight; }

    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_header->isCollapsed(); }

signals:
    void collapsedChanged(bool collapsed);

private:
    void applyHeight();

    PanelHeader* m_header;
    QWidget* m_body;
    int m_headerHeight;
    int m_fullHeight;
};

// The group: panels stacked top to bottom in the order they are added, inside a
// scroll area with a vertical scroll bar that follows the thumb while dragged.
class CategoryPanelGroup : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int Header_Height = 24;

    explicit CategoryPanelGroup(QWidget* parent = nullptr);

    int headerHeight() const { return Header_Height; }
    CollapsiblePanel* addPanel(const QString& objectName);
    const QList<CollapsiblePanel*>& panels() const { return m_panels; }

    // Scrolls by whole lines of the vertical scroll bar: up when `lines` is negative.
    void scrollLines(int lines);

private:
    QWidget* m_content;
    QList<CollapsiblePanel*> m_panels;
};

} // namespace qs480
