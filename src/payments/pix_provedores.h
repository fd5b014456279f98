#pragma once

#include "pix_api.h"

#include <QString>

#include <optional>

namespace orvex {

class ConfigTerminal;

// The providers by `pix_psp_atual`.
enum class ProvedorPix {
    Shipay = 0,
    BancoDoBrasil = 1,
    Itau = 2,
    Santander = 3,
    Sicredi = 4,
    Sicoob = 5,
    PagSeguro = 6,
    GerenciaNet = 7,
    Bradesco = 8,
    PixPdv = 9,
    Inter = 10,
    Ailos = 11,
    Matera = 12,
    Cielo = 13,
    MercadoPago = 14,
    Gate2All = 15,
    Banrisul = 16,
};

// A provider and how the terminal reaches it: its API addresses, where its
// credentials live in `path` and the style of its client certificate. A
// provider with an API of its own has `padrao` false and is not served here.
struct PerfilPsp {
    ProvedorPix provedor = ProvedorPix::Shipay;
    QString nome = {};
    bool padrao = true;
    QString urlBase = {}, urlToken = {}; // defaults; `pix_URL_Base` / `pix_URL_Token` replace them
    // The `path` columns (empty when the provider has none).
    QString chave = {}, clientId = {}, clientSecret = {}, pfx = {}, senhaPfx = {}, cert = {}, chavePriv = {}, ca = {};
    QString devKey = {}, nomeDevKey = {}; // a developer key sent in every call's query
};

std::optional<PerfilPsp> perfil_psp(int indice);

// What `path` configures for PIX: the provider's client and the receiver.
struct ConfiguracaoPix {
    PerfilPsp perfil;
    ConfigPix cliente;
    QString chave; // the receiver's PIX key
    int timeout = 0;           // `pix_TimeOut` (seconds)
    QString nomeRecebedor, cep, cidade, uf;
};

// The configuration of the provider selected by `pix_psp_atual`. Nothing,
// with the reason in *erro, when PIX is off (a negative index), the provider
// is unknown, or it needs an API this terminal does not speak
// ("Provedor PIX não suportado neste terminal.").
std::optional<ConfiguracaoPix> configuracao_pix(const ConfigTerminal &path, const QString &pastaTrabalho,
                                                QString *erro);

} // namespace orvex
