#pragma once
#include <httplib.h>

#include <QByteArray>
#include <QString>

// The payment screens of the web app ask the maker's cloud order-tab service for a PIX charge,
// a payment link and the payment gateway's settings. Zambrel relays exactly three paths,
// /pagamento/getpix, /pagamento/getlink and /pagamento/gatewayconfig, to the base address
// [Nuvem] UrlPagamentoComandas of config-local.ini (default: the service's own address), each
// for a logged-in user only, and answers the remote status, content type and body.
//
// What goes out: the request's method, path and raw query; of its headers only Authorization
// (the login the service checks), Accept, Referer and Origin; X-Forwarded-For with the address
// of the socket the request came from (never a value the request itself claims);
// X-Forwarded-Host with its Host; for POST and PUT its body and content type. The phone's
// cookies never leave the shop. A redirect is answered as it came, not followed: following
// it would send the login to whatever host it names.
// Connection time-out 15 s, answer time-out 30 s. A failed call answers 502
// {"erro":"Falha ao consultar servidor remoto","detalhe":"<reason>"}.

inline const char* const kCaminhosRepasse[] = {"/pagamento/getpix", "/pagamento/getlink", "/pagamento/gatewayconfig"};

QString baseRepassePagamento();

struct RespostaRepasse
{
    int status = 0;
    QByteArray tipo;
    QByteArray corpo;
};
RespostaRepasse funcaoRepassarResquisicao(const httplib::Request& req, const QString& base);

// The route of the three paths.
void repassarPagamentoZambrel(const httplib::Request& req, httplib::Response& res);
