#pragma once

#include "config_fiscal.h"
#include "transmissao_nfce.h"
#include "webservices_nfce.h"

#include <memory>
#include <optional>

namespace orvex {

class ArquivosDados;
class Dm;
class Relogio;
class ServicosFabricante;

// A terminal's way to the authoriser as its settings describe it: the
// certificate, the addresses (or the one base address that replaces them),
// the CA that verifies the authoriser, the probe's target and the tuning of
// "confnf.xml". Read when opened, so a change of settings counts from the
// next document on. The counter, the back office and orvex-admin share it.
class AutorizadorNfce
{
public:
    // `servicos`, when given, receives each authorised document for the
    // maker's archive.
    AutorizadorNfce(Dm &dm, QString pastaTrabalho, ArquivosDados &arquivos, const Relogio &relogio,
                    ServicosFabricante *servicos = nullptr);
    ~AutorizadorNfce();

    // False with the reason in *erro when the fiscal settings, the shop's
    // data or the certificate cannot be read.
    bool abre(QString *erro);
    AmbienteTransmissao ambiente() const;
    const ConfigFiscal &fiscal() const { return *m_fiscal; }
    // A call to the registry query (CadConsultaCadastro4) of state `uf`, with
    // the same certificate and addresses.
    RespostaSefaz consultaCadastro(const QString &uf, const QByteArray &payload) const;

private:
    Dm &m_dm;
    QString m_pasta;
    ArquivosDados &m_arquivos;
    const Relogio &m_relogio;
    ServicosFabricante *m_servicos;
    std::optional<ConfigFiscal> m_fiscal;
    AjustesWebServices m_ajustes;
    std::optional<TabelaWebservices> m_tabela;
    ConfigSefaz m_config;
    std::shared_ptr<const Certificado> m_certificado;
    std::unique_ptr<ClienteSefaz> m_cliente;
    std::unique_ptr<CanalHttps> m_canal;
};

} // namespace orvex
