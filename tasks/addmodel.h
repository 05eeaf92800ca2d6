#pragma once

#include <QList>
#include <QString>

class ServiceEnvelope;

// One advertisement of the home page's carousel.
struct addModel
{
    QString touchUrl;  // opened on a tap
    QString imageURL;  // the picture
    QString open_type; // "1": outside the application; anything else: inside

    bool opensOutside() const;
    bool operator==(const addModel &) const = default;
};

// The advertisements of a "web/load_ad" reply, in reply order: the entries of data.ad_result
// when the code is "0000" (any case), nothing for any other reply. Entries that are not objects
// are skipped; a field that is not text or a number reads as empty.
QList<addModel> advertisementsFromReply(const ServiceEnvelope &reply);
