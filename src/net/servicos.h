#pragma once

#include <QDate>
#include <QString>

#include <memory>

namespace orvex {

class ClienteHttp;
class ConfigTerminal;
class Relogio;

// A company as the partner lookup fills it (shared with the customer register;
// the lookup leaves the members below the line untouched).
struct TCadastro_cliente {
    int codigo = 0;
    QString cnpj, nome, fantasia, endereco, numero, complemento, bairro, cidade, uf, cep, fone, ie;

    bool consultou = false;
    bool encontrou = false;
    QString im, cnae, email, email_nfe, email_financeiro, placa, uf_placa, rntc;
    int id_cidade = 0;
    QDate dt_nascim_abertura;
};

// An address as the CEP lookup fills it; `numero` is never filled by it.
struct TEndereco {
    bool definido = false;
    QString cep, logradouro, numero, complemento, bairro, cidade, uf, latitude, longitude;
};

// How the maker's services are reached. The keys are the maker's, agreed with
// the services: settings of the terminal, never constants in the code.
struct ConfigServicos {
    QString host_qesto_ws;       // found at start-up from the services list
    quint16 portaParceiro = 19007;
    quint16 portaServicos = 19016;
    QString chaveParceiro;       // the five letters inside the time key
    QString chaveServicos;       // the 24 digits behind the service key
    int esperaMs = 5000;
    int esperaCepMs = 40000;
};

// The settings row's service settings (WS_Porta_Parceiro, WS_Porta_Servicos,
// WS_Chave_Parceiro, WS_Chave_Servicos) with the host found at start-up.
ConfigServicos configServicos(const ConfigTerminal &path, const QString &host_qesto_ws);

// The maker's web services: the partner (company) lookup by CNPJ, the CEP
// lookup and the archive upload of NFC-e XML files. They are asked in both
// database modes.
class ServicosFabricante
{
public:
    ServicosFabricante(ConfigServicos config, const Relogio &relogio);
    ~ServicosFabricante();

    // Fills the record when the service answers "OK"; otherwise it stays as
    // the caller set it. Callers take a non-empty `cnpj` as found.
    void consulta_parceiro(const QString &cnpj, TCadastro_cliente &cadastro);
    void consulta_cep(const QString &cep, const QString &uf, TEndereco &endereco);
    // The whole file, Base64 inside a JSON object, to `endereco` + "/upload";
    // true when the service answered 200.
    bool envia_servico(const QString &endereco, const QString &chave, const QString &arquivo);

    // The time key of the partner service and the service key of the others.
    QString chave_tempo() const;
    QString chave_servico() const;
    // "http://" + host_qesto_ws + ":" + the services' port.
    QString endereco_servicos() const;

private:
    ConfigServicos m_config;
    const Relogio &m_relogio;
    std::unique_ptr<ClienteHttp> m_cliente;
    std::unique_ptr<ClienteHttp> m_clienteCep;
};

// Whether the text is one of the 27 state abbreviations.
bool uf_valida(const QString &uf);

// The address of the maker's web services: the text of the element "host" of
// the services list at `lista`; `reserva` when the list cannot be read or
// names none (or when there is no list to read).
QString busca_host_qesto_ws(const QString &lista, const QString &reserva, int esperaMs = 5000);

} // namespace orvex
