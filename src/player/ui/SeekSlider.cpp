#include "player/ui/SeekSlider.h"

#include <QProxyStyle>
#include <QSlider>
#include <QStyle>

namespace {

// The slider's usual look (the style it has, by name); only which buttons
// set the position changes.
class ClickSeekStyle : public QProxyStyle
{
public:
    explicit ClickSeekStyle(const QString &key)
        : QProxyStyle(key)
    {
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton | Qt::MiddleButton;
        if (hint == QStyle::SH_Slider_PageSetButtons)
            return Qt::NoButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void MakeClickSeeks(QSlider *slider)
{
    auto *style = new ClickSeekStyle(slider->style()->name());
    style->setParent(slider);
    slider->setStyle(style);
}
