/*
 * Presents a three-column province, city and district wheel on a panel with a done button.
 * viewDidLoad builds the panel, the picker and the button, and loads the bundled AreaList when
 * none was passed in. Choices cascade: a new province reloads both the city and district columns
 * at row 0, and a new city reloads the districts. The done button reads the selected name in each
 * column, joins them with regionText and hands the text to the stored block.
 */
#include "me/cityviewcontroller.h"

#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/pickerview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/util/fonts.h"
#include "me/logging.h"

namespace {

// The columns' widths and their rows' label widths at a 375-point screen width.
constexpr qreal kCityColumnWidths[] = {80, 100, 115};
// The height at a 667-point screen height, scaled to the real screen.
constexpr qreal kCityWheelHeight = 240;

} // namespace

CityViewController::CityViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("cityView"));
}

CityViewController::CityViewController(AreaList areas, QWidget *parent) : CityViewController(parent)
{
    // Without a list passed here, viewDidLoad loads the bundled one.
    m_areaDic = std::move(areas);
}

CityViewController::~CityViewController() = default;

void CityViewController::handlecitySlectedBlock(CitySlectedBlock block)
{
    // A null block is ignored, so the block set earlier stays.
    if (block)
        m_citySlectedBlock = std::move(block);
}

void CityViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    const QRect screen = mainScreenBounds();
    // For example, a 414x736 screen gives k ≈ 1.10 and s ≈ 1.10, a height of round(264.8) = 265,
    // and a first column about 88 wide.
    const qreal k = screen.height() / 667.0;
    const qreal s = screen.width() / 375.0;
    const int height = qRound(kCityWheelHeight * k);

    auto *container = new QWidget(this);
    container->setGeometry(0, 0, screen.width(), height);
    fillBackground(container, Palette::PageBackground);
    auto *line = new QWidget(container);
    line->setGeometry(0, 0, screen.width(), 1);
    fillBackground(line, Palette::Hairline);

    if (!m_areaDic)
        m_areaDic = AreaList::bundle();
    m_province = m_areaDic->provinces();

    m_picker = new PickerView(container);
    m_picker->setObjectName(QStringLiteral("cityPicker"));
    // It reaches 30 points below the container, which cuts it there.
    m_picker->setGeometry(0, 30, screen.width(), height);
    m_picker->setNumberOfComponents(3);
    for (int component = 0; component < 3; ++component)
        m_picker->setComponentWidth(component, kCityColumnWidths[component] * s);
    m_picker->setRowHeight(30);
    m_picker->setRowFont(systemFontOfSize(14));
    m_picker->setShowsSelectionIndicator(true);
    m_picker->setRows(0, m_province);
    // This fills the city and district columns for the first province before row 0 is shown.
    selectProvince(0);
    m_picker->selectRow(0, 0, false);
    connect(m_picker, &PickerView::didSelectRow, this, &CityViewController::didSelectRow);

    m_button = new StateButton(QStringLiteral("完成"), container);
    m_button->setObjectName(QStringLiteral("cityDoneButton"));
    m_button->setGeometry(screen.width() - 70, 10, 60, 30);
    m_button->setTitleFont(systemFontOfSize(15));
    m_button->setTitleColor(QColor(0, 0, 255));
    m_button->setBackgroundColor(Qt::transparent);
    connect(m_button, &StateButton::clicked, this, &CityViewController::buttobClicked);
    container->show();
}

// A district choice changes nothing here; it is read when the button is clicked.
void CityViewController::didSelectRow(int row, int component)
{
    if (component == 0)
        selectProvince(row);
    else if (component == 1)
        selectCity(row);
}

void CityViewController::selectProvince(int row)
{
    m_selectedProvince = m_province.value(row);
    // The districts are those of the province's first city, matching the city row reset to 0
    // below.
    m_city = m_areaDic->cities(row);
    m_district = m_areaDic->districts(row, 0);
    m_picker->setRows(1, m_city);
    m_picker->setRows(2, m_district);
    m_picker->selectRow(0, 1, true);
    m_picker->selectRow(0, 2, true);
}

void CityViewController::selectCity(int row)
{
    // The province's index is found again from its name, so if two provinces share a name, the
    // first one's districts are used.
    m_district = m_areaDic->districts(m_province.indexOf(m_selectedProvince), row);
    m_picker->setRows(2, m_district);
    m_picker->selectRow(0, 2, true);
}

// When all three names are equal, the result is the province and two spaces. When the city equals
// the district, it is the province, the city and a trailing space. Otherwise all three names are
// joined by spaces.
QString CityViewController::regionText(const QString &province, const QString &city, const QString &district)
{
    if (province == city && city == district)
        return province + QStringLiteral("  ");
    if (city == district)
        return province + QLatin1Char(' ') + city + QLatin1Char(' ');
    return province + QLatin1Char(' ') + city + QLatin1Char(' ') + district;
}

void CityViewController::buttobClicked()
{
    // A column without rows (a city without districts) gives an empty name.
    const auto nameIn = [this](int component) {
        // value() answers an empty string when the selected row is outside the column.
        return m_picker->rows(component).value(m_picker->selectedRowInComponent(component));
    };
    const QString region = regionText(nameIn(0), nameIn(1), nameIn(2));
    qCDebug(lcProfile).noquote() << "region chosen:" << region;
    if (m_citySlectedBlock)
        m_citySlectedBlock(region);
}
