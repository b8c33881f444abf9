#include "core/windows/inicio/figurasBotoes.h"

#include <QFile>

#include <map>

namespace {
// What each picture number stands for; a number not listed gets the neutral picture.
const std::map<int, const char*>& figuras()
{
    static const std::map<int, const char*> m = {
        {9, "emblem-default"},                   // finish the sale
        {11, "document-print"},                  // prints
        {14, "accessories-calculator"},          // cash registers
        {18, "emblem-documents"},                // statements of entries
        {21, "document-page-setup"},             // entry templates
        {22, "document-new"},                    // a new sale
        {23, "emblem-downloads"},                // a new purchase
        {24, "document-open-recent"},            // histories of items
        {28, "emblem-system"},                   // categories of people, service orders
        {29, "address-book-new"},                // people
        {30, "security-high"},                   // rights, tasks
        {34, "mark-location"},                   // delivery places
        {35, "emblem-package"},                  // products
        {36, "document-send"},                   // guest form, purchase request
        {37, "appointment-soon"},                // schedule boards
        {38, "preferences-desktop-peripherals"}, // assets
        {39, "system-users"},                    // groups of people
        {42, "document-properties"},             // contracts
        {43, "appointment-new"},                 // appointments
        {44, "go-home"},                         // companies, properties
        {45, "go-jump"},                         // stock leaving
        {46, "view-sort-ascending"},             // categories and kinds
        {47, "media-seek-forward"},              // quick sale
        {48, "media-playlist-repeat"},           // rentals
        {49, "preferences-desktop-personal"},    // functions
        {50, "dialog-password"},                 // rooms, occupations
        {51, "insert-text"},                     // a new quote
        {55, "changes-prevent"},                 // gatehouse
        {56, "applications-engineering"},        // projects
        {57, "go-down"},                         // money to receive
        {58, "applications-science"},            // ingredients, production
        {60, "go-up"},                           // money to pay
        {61, "application-exit"},                // leave
        {62, "applications-utilities"},          // services
        {63, "applications-office"},             // administrative structure, phone sales
        {64, "help-browser"},                    // support, employee login
        {65, "face-monkey"},                     // animals
        {67, "system-file-manager"},             // stock control
        {68, "list-add"},                        // complements
        {69, "edit-paste"},                      // order tabs
        {70, "bookmark-new"},                    // credit tabs
        {71, "system-search"},                   // searches
    };
    return m;
}
}

QString nomeFiguraBotao(int figura)
{
    const auto it = figuras().find(figura);
    return QString::fromLatin1(it == figuras().end() ? "applications-other" : it->second);
}

QIcon figuraBotao(int figura)
{
    return QIcon(QStringLiteral(":/icones/") + nomeFiguraBotao(figura) + QStringLiteral(".png"));
}
