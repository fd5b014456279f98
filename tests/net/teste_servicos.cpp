// The maker's services (services list, partner, CEP, archive upload) against
// their stand-ins, answering normally, down, slow and with FALHA.
#include "sim/fabricante/simulador_fabricante.h"

#include "net/servicos.h"

#include "data/relogio.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace orvex;
using Simulador = orvex::sim::SimuladorFabricante;
using orvex::sim::Modo;

class Servicos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Simulador::Config c;
        c.atrasoMs = 3000;
        c.hoje = [this] { return diaDoServico; };
        sim = std::make_unique<Simulador>(c);
        // Port 0 for each of its three services; porta() and enderecoLista() read back the ones
        // chosen.
        ASSERT_TRUE(sim->inicia(0, 0, 0));
        ConfigServicos s;
        s.host_qesto_ws = QStringLiteral("127.0.0.1");
        s.portaParceiro = sim->porta(Simulador::Servico::Parceiro);
        s.portaServicos = sim->porta(Simulador::Servico::Servicos);
        s.chaveParceiro = c.chaveParceiro;
        s.chaveServicos = c.chaveServicos;
        s.esperaMs = s.esperaCepMs = 300;
        servicos = std::make_unique<ServicosFabricante>(s, relogio);
    }
    // The outcomes that must hold when a service is not answering as it should.
    static constexpr Modo falhas[] = {Modo::Fora, Modo::Lento, Modo::Falha};

    RelogioFixo relogio{QDateTime(QDate(2026, 3, 5), QTime(14, 15, 16, 123))};
    // Declared after relogio, so it is initialised from the clock's day; reordering these members
    // would read an unbuilt clock.
    QDate diaDoServico = relogio.hoje();
    std::unique_ptr<Simulador> sim;
    std::unique_ptr<ServicosFabricante> servicos;
};

TEST_F(Servicos, ListaDeServicosOuEnderecoReserva)
{
    const QString reserva = QStringLiteral("reserva.exemplo");
    // The host comes from the list service when it answers; an empty list address or any failure
    // mode falls back to the reserve.
    EXPECT_EQ(busca_host_qesto_ws(sim->enderecoLista(), reserva, 300), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(busca_host_qesto_ws(QString(), reserva, 300), reserva);
    for (const Modo modo : falhas) {
        sim->defineModo(Simulador::Servico::Lista, modo);
        EXPECT_EQ(busca_host_qesto_ws(sim->enderecoLista(), reserva, 300), reserva) << int(modo);
    }
}

TEST_F(Servicos, ChaveDeTempo)
{
    // Milliseconds, hours, minutes, seconds, the five letters, then year, day, month.
    EXPECT_EQ(QByteArray::fromBase64(servicos->chave_tempo().toLatin1()), "123141516ORVEX20260503");
}

TEST_F(Servicos, ParceiroEncontradoPreencheOCadastro)
{
    TCadastro_cliente c;
    c.email = QStringLiteral("ja@tinha.com");
    c.id_cidade = 7;
    servicos->consulta_parceiro(QStringLiteral("11222333000181"), c);
    EXPECT_EQ(c.codigo, 1520);
    EXPECT_EQ(c.cnpj, QStringLiteral("11222333000181"));
    EXPECT_EQ(c.nome, QStringLiteral("Comércio de Ferragens Ávila & Filhos Ltda"));
    EXPECT_EQ(c.fantasia, QStringLiteral("Ferragens Ávila"));
    EXPECT_EQ(c.endereco, QStringLiteral("Rua das Acácias"));
    EXPECT_EQ(c.numero, QStringLiteral("120"));
    EXPECT_EQ(c.complemento, QStringLiteral("Sala 2"));
    EXPECT_EQ(c.bairro, QStringLiteral("Centro"));
    EXPECT_EQ(c.cidade, QStringLiteral("Ribeirão Preto"));
    EXPECT_EQ(c.uf, QStringLiteral("SP"));
    EXPECT_EQ(c.cep, QStringLiteral("14010000"));
    EXPECT_EQ(c.fone, QStringLiteral("1636250000"));
    // The registration number comes back with its non-digits removed.
    EXPECT_EQ(c.ie, QStringLiteral("123456789110")) << "a inscrição fica só com os dígitos";
    EXPECT_EQ(c.email, QStringLiteral("ja@tinha.com")) << "o que a consulta não traz fica como estava";
    // Fields the service does not return are left as the caller set them.
    EXPECT_EQ(c.id_cidade, 7);
}

TEST_F(Servicos, ParceiroNaoEncontradoOuServicoFalhando)
{
    TCadastro_cliente c;
    servicos->consulta_parceiro(QStringLiteral("99999999000199"), c);
    // A FALHA-free answer with an empty cnpj means not found, and the record is not filled.
    EXPECT_TRUE(c.cnpj.isEmpty()) << "OK com cnpj vazio é não encontrado";

    TCadastro_cliente antes;
    antes.nome = QStringLiteral("Como o chamador deixou");
    // For each failure mode the record keeps the caller's name and gains no cnpj.
    for (const Modo modo : falhas) {
        sim->defineModo(Simulador::Servico::Parceiro, modo);
        TCadastro_cliente d = antes;
        servicos->consulta_parceiro(QStringLiteral("11222333000181"), d);
        EXPECT_EQ(d.nome, antes.nome) << int(modo);
        EXPECT_TRUE(d.cnpj.isEmpty()) << int(modo);
    }

    // A wrong key is refused by the service: the record stays.
    sim->defineModo(Simulador::Servico::Parceiro, Modo::Normal);
    // The key still uses the fixed clock's day, so moving the service's day back by one makes the
    // two disagree and the service refuses.
    diaDoServico = diaDoServico.addDays(-1); // the key's day is no longer the service's
    TCadastro_cliente e = antes;
    servicos->consulta_parceiro(QStringLiteral("11222333000181"), e);
    EXPECT_TRUE(e.cnpj.isEmpty());
}

TEST_F(Servicos, ConsultaDeCep)
{
    TEndereco e;
    servicos->consulta_cep(QStringLiteral("01001000"), QStringLiteral("SP"), e);
    EXPECT_TRUE(e.definido);
    EXPECT_EQ(sim->ultimaUf(), QStringLiteral("<uf>SP</uf>"));
    EXPECT_EQ(e.logradouro, QStringLiteral("Praça da Sé"));
    EXPECT_EQ(e.complemento, QStringLiteral("lado ímpar"));
    EXPECT_EQ(e.bairro, QStringLiteral("Sé"));
    EXPECT_EQ(e.cidade, QStringLiteral("São Paulo"));
    EXPECT_EQ(e.uf, QStringLiteral("SP"));
    EXPECT_EQ(e.cep, QStringLiteral("01001000"));
    EXPECT_EQ(e.latitude, QStringLiteral("-23.5503"));
    EXPECT_EQ(e.longitude, QStringLiteral("-46.6339"));
    EXPECT_TRUE(e.numero.isEmpty());

    // A state that does not exist goes as an empty member.
    TEndereco x;
    servicos->consulta_cep(QStringLiteral("90010000"), QStringLiteral("XX"), x);
    EXPECT_TRUE(x.definido);
    // An unknown state is sent as an empty element, yet the address is still found.
    EXPECT_EQ(sim->ultimaUf(), QString());

    struct Caso {
        const char *nome;
        QString cep, uf;
    };
    // Each case starts with definido true to prove the lookup clears it.
    const Caso naoDefinidos[] = {{"vazio", QString(), QStringLiteral("SP")},
                                 {"inexistente", QStringLiteral("00000000"), QStringLiteral("SP")},
                                 {"de outro estado", QStringLiteral("01001000"), QStringLiteral("RS")}};
    for (const Caso &c : naoDefinidos) {
        TEndereco n;
        n.definido = true;
        servicos->consulta_cep(c.cep, c.uf, n);
        EXPECT_FALSE(n.definido) << c.nome;
    }
    for (const Modo modo : falhas) {
        sim->defineModo(Simulador::Servico::Servicos, modo);
        TEndereco n;
        servicos->consulta_cep(QStringLiteral("01001000"), QStringLiteral("SP"), n);
        EXPECT_FALSE(n.definido) << int(modo);
    }
}

TEST_F(Servicos, EnvioDeArquivoAoServico)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("35260311222333000181650010000000011000000012-nfe.xml"));
    const QByteArray xml = QByteArrayLiteral("<?xml version=\"1.0\"?><nfeProc>ção\x01</nfeProc>");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();

    EXPECT_TRUE(servicos->envia_servico(servicos->endereco_servicos(), servicos->chave_servico(), arquivo));
    EXPECT_EQ(sim->envios(), QByteArrayList{xml});

    struct Caso {
        const char *nome;
        QString endereco, chave, arquivo;
    };
    // Every argument left empty or wrong must make the upload fail.
    const Caso recusados[] = {
        {"sem endereço", QString(), servicos->chave_servico(), arquivo},
        {"sem chave", servicos->endereco_servicos(), QString(), arquivo},
        {"chave errada", servicos->endereco_servicos(), QStringLiteral("MTIz"), arquivo},
        {"sem arquivo", servicos->endereco_servicos(), servicos->chave_servico(), QString()},
        {"arquivo inexistente", servicos->endereco_servicos(), servicos->chave_servico(), arquivo + u'x'},
    };
    for (const Caso &c : recusados)
        EXPECT_FALSE(servicos->envia_servico(c.endereco, c.chave, c.arquivo)) << c.nome;
    for (const Modo modo : falhas) {
        sim->defineModo(Simulador::Servico::Servicos, modo);
        EXPECT_FALSE(servicos->envia_servico(servicos->endereco_servicos(), servicos->chave_servico(), arquivo)) << int(modo);
    }
    // Only the slow service kept a second copy, answering too late to count.
    EXPECT_EQ(sim->envios().size(), 2);
}
