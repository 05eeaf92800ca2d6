#pragma once

#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/tableview.h"

#include <QString>
#include <QStringList>

#include <functional>

class QVNavigationBar;
class ServiceEnvelope;

// The city picker of the bank card form: the provinces of the bundle's province list, then the
// cities the service names for the province tapped. A tapped city is handed back with its
// province and the picker pops. The form keeps one instance and pushes it again; each
// appearance starts on the province list.
//
// Object names for tests: "areaTable".
class AreaViewController final : public CustomViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT

public:
    using CityBlock = std::function<void(const QString &province, const QString &city)>;

    // Which list shows: the provinces, the cities of the chosen province, or (any other value)
    // nothing.
    static constexpr qint64 kProvinceList = 0;
    static constexpr qint64 kCityList = 1;

    explicit AreaViewController(QWidget *parent = nullptr);
    ~AreaViewController() override;

    // Stores the hand-back; an empty one keeps the one stored before.
    void citySelectedBlock(CityBlock block);

    qint64 selectLogo() const { return m_selectLogo; }
    QStringList province() const { return m_province; }
    QStringList city() const { return m_city; }
    // The province whose cities are shown.
    QString chosenProvince() const { return m_chosenProvince; }
    // How often the province list was read from the bundle.
    int areaInfoReads() const { return m_areaInfoReads; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void getAreaInfo();

    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    void requestCities(const QString &province);
    void citiesReplied(const ServiceEnvelope &reply, const QString &province);

    CityBlock m_cityBlock;
    qint64 m_selectLogo = kProvinceList;
    QStringList m_province;
    QStringList m_city;
    QString m_chosenProvince;
    // Counts the city requests and the picker's departures: a reply is taken only while no
    // other request and no departure has come after its own request.
    quint64 m_cityRequest = 0;
    int m_areaInfoReads = 0;
    TableView *m_areaTable = nullptr;
    QVNavigationBar *m_navigationBar = nullptr;
};
