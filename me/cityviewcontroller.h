#pragma once

#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/util/arealist.h"

#include <QStringList>

#include <functional>
#include <optional>

class PickerView;
class StateButton;

// The profile's region wheel: province, city and district in three columns, read from the
// bundle's province list, each column following the one before it. "完成" hands the chosen
// region back as one text. The presenter adds its view over its own and slides it in and out;
// the wheel keeps its selection between uses.
//
// Object names for tests: "cityPicker" (the wheel), "cityDoneButton".
class CityViewController final : public CustomViewController
{
    Q_OBJECT

public:
    using CitySlectedBlock = std::function<void(const QString &region)>;

    // With the bundle's list, read when the view loads.
    explicit CityViewController(QWidget *parent = nullptr);
    // With a list of the caller's own.
    explicit CityViewController(AreaList areas, QWidget *parent = nullptr);
    ~CityViewController() override;

    // An empty callback is ignored.
    void handlecitySlectedBlock(CitySlectedBlock block);

    void viewDidLoad() override;

    // The region text of a province, city and district: names repeated down the levels (a city
    // that is its own district, a province that is its own city) are left out, their blanks kept.
    static QString regionText(const QString &province, const QString &city, const QString &district);

    QStringList province() const { return m_province; }
    QStringList city() const { return m_city; }
    QStringList district() const { return m_district; }
    QString selectedProvince() const { return m_selectedProvince; }
    PickerView *picker() const { return m_picker; }
    StateButton *button() const { return m_button; }

    void didSelectRow(int row, int component);
    void buttobClicked();

private:
    void selectProvince(int row);
    void selectCity(int row);

    CitySlectedBlock m_citySlectedBlock;
    std::optional<AreaList> m_areaDic;
    QStringList m_province;
    QStringList m_city;
    QStringList m_district;
    QString m_selectedProvince;
    PickerView *m_picker = nullptr;
    StateButton *m_button = nullptr;
};
