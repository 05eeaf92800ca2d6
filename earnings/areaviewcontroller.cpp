/*
 * Runs the city picker as a two-step list. Each appearance without provinces reads the bundle's
 * province list. A tapped province posts a request for its cities, and a tapped city goes back
 * through the stored callback before the picker pops. m_selectLogo decides which list the table's
 * data source and delegate read, and only a city reply switches it to the city list. m_cityRequest
 * ties each city reply to its request: after a newer request or a departure, the older reply is
 * dropped and its failure only logs.
 */
#include "earnings/areaviewcontroller.h"

#include "earnings/bankreplies.h"
#include "earnings/logging.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableviewcell.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/util/arealist.h"

#include <QLabel>

AreaViewController::AreaViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("areaPicker"));
}

// The table is a child and is deleted after this body runs, so both pointers are cleared first;
// otherwise it could call back into a half-destroyed object.
AreaViewController::~AreaViewController()
{
    if (m_areaTable) {
        m_areaTable->setDataSource(nullptr);
        m_areaTable->setDelegate(nullptr);
    }
}

void AreaViewController::citySelectedBlock(CityBlock block)
{
    if (block)
        m_cityBlock = std::move(block);
}

void AreaViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    // The picker starts on the province list before any data is read. The table fills the screen
    // below its first 66 pixels.
    m_selectLogo = kProvinceList;
    fillBackground(this, Palette::PageBackground);
    m_navigationBar = addBackNavigationBar(this, QStringLiteral("开户城市"));
    const QRect screen = mainScreenBounds();
    m_areaTable = new TableView(TableViewStyle::Plain, this);
    m_areaTable->setObjectName(QStringLiteral("areaTable"));
    m_areaTable->setGeometry(0, 66, screen.width(), screen.height() - 66);
    m_areaTable->setDataSource(this);
    m_areaTable->setDelegate(this);
}

void AreaViewController::viewWillAppear(bool animated)
{
    CustomViewController::viewWillAppear(animated);
    // A kept picker that already holds provinces only reloads, so the bundle is read once per
    // instance. A province list that comes back empty is read again on each appearance, and
    // getAreaInfo closes the overlay shown here.
    if (!m_province.isEmpty()) {
        m_areaTable->reloadData();
        return;
    }
    StatusOverlay::show();
    getAreaInfo();
}

void AreaViewController::viewWillDisappear(bool animated)
{
    CustomViewController::viewWillDisappear(animated);
    // A kept picker opens again on the province list, and a city list still on its way belongs
    // to the visit that has ended.
    m_selectLogo = kProvinceList;
    // The increment makes any pending reply or error compare unequal to its own number.
    ++m_cityRequest;
}

void AreaViewController::getAreaInfo()
{
    m_selectLogo = kProvinceList;
    ++m_areaInfoReads;
    m_province = AreaList::bundle().provinces();
    StatusOverlay::dismiss();
    m_areaTable->reloadData();
}

void AreaViewController::requestCities(const QString &province)
{
    StatusOverlay::show();
    // Both handlers capture this request's number. For example, request 3 is discarded if its
    // reply arrives after the member tapped another province (4) or left the picker.
    const quint64 request = ++m_cityRequest;
    NetServiceEngine::sharedInstance()->postPath(
        this, QStringLiteral("/user/sel_province"), {{QStringLiteral("province"), province}},
        [this, request, province](const ServiceEnvelope &reply) {
            if (request != m_cityRequest) {
                qCInfo(lcCityPicker) << "a city list for an earlier visit is dropped";
                return;
            }
            citiesReplied(reply, province);
        },
        [this, request](const ServiceError &error) {
            qCWarning(lcCityPicker).noquote() << "city list:" << error.toString();
            // Only the current request closes the overlay.
            if (request == m_cityRequest)
                StatusOverlay::dismiss();
        });
}

void AreaViewController::citiesReplied(const ServiceEnvelope &reply, const QString &province)
{
    // Whatever the code: a refusal shows an empty city list.
    m_city = BankReplies::cities(reply);
    m_selectLogo = kCityList;
    StatusOverlay::dismiss();
    m_areaTable->reloadData();
    // The province is stored only here, with the cities it produced, so a tapped city is paired
    // with the province whose list holds it.
    m_chosenProvince = province;
}

int AreaViewController::numberOfRowsInSection(TableView *, int)
{
    switch (m_selectLogo) {
    case kProvinceList:
        return int(m_province.size());
    case kCityList:
        return int(m_city.size());
    // Any other value of m_selectLogo shows an empty table.
    default:
        return 0;
    }
}

TableViewCell *AreaViewController::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    auto *cell = new TableViewCell(TableViewCellStyle::Subtitle);
    cell->setObjectName(QStringLiteral("cell"));
    // value() gives empty text for a row past the list's end instead of an out-of-range read.
    cell->textLabel()->setText(m_selectLogo == kProvinceList ? m_province.value(indexPath.row)
                                                             : m_city.value(indexPath.row));
    return cell;
}

void AreaViewController::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Rows beyond the current list are ignored.
    if (m_selectLogo == kProvinceList && indexPath.row < m_province.size()) {
        requestCities(m_province.at(indexPath.row));
    } else if (m_selectLogo == kCityList && indexPath.row < m_city.size()) {
        if (m_cityBlock)
            m_cityBlock(m_chosenProvince, m_city.at(indexPath.row));
        // The picker is reset to provinces before it pops, so it starts there when pushed again.
        m_selectLogo = kProvinceList;
        backToPreView();
    }
}
