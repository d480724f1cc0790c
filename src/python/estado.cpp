// The state of a case and of a solution as pickle and copy take it: every value as held, so that
// a copy computes exactly as the original.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "estudios/resultado.h"
#include "python/modulo.h"

namespace modulo {

namespace {

// The first members of every state: what it is and the layout it follows. A case's state of
// layout 2 holds a case without n as it is, without arrays; layout 1 held it as a string of
// two and a flag, which is still read.
constexpr int version_de_caso_anterior = 1, version_de_caso = 2, version_de_solucion = 1;
// The members of a case's tuple; a network's c(0, n) above 0 follows them, which a case
// without it does not write, so that its state is the one it has always been.
constexpr std::size_t miembros_de_caso = 15;

[[noreturn]] void ajeno(const char* clase) {
    lanzar(PyExc_ValueError, std::string("el estado no es el de un plovek.") + clase + " de esta version");
}

// The layout of a state of that class, or 0 when the state is of another.
int version_del_estado(const py::tuple& t, const char* clase) {
    if (t.size() < 2 || !py::isinstance<py::str>(t[0]) || t[0].cast<std::string>() != clase || !PyLong_Check(t[1].ptr())) {
        return 0;
    }
    return t[1].cast<int>();
}

void comprobar_estado(const py::tuple& t, const char* clase, int version, std::size_t miembros) {
    if (t.size() != miembros || version_del_estado(t, clase) != version) ajeno(clase);
}

// None stands for an absent value, so a case without m or a voltage comes back without it and not
// with 0; opcional_de is the inverse.
template <typename T>
py::object opcional(const std::optional<T>& x) {
    return x ? py::cast(*x) : py::none();
}

template <typename T>
std::optional<T> opcional_de(py::handle h) {
    if (h.is_none()) return std::nullopt;
    return h.cast<T>();
}

py::tuple tupla_de_caso(const cadena::Caso& c) {
    py::list acoplamientos;
    for (const cadena::Acoplamiento& a : c.acoplamientos) acoplamientos.append(py::make_tuple(a.i, a.j, a.valor));
    const py::tuple t = py::make_tuple(c.titulo, static_cast<int>(c.unidad), c.C, c.CT, c.CC, opcional(c.m),
                                       opcional(c.tension_kv), c.G, c.frecuencia_hz, opcional(c.unicos.C),
                                       opcional(c.unicos.CT), opcional(c.unicos.CC), opcional(c.unicos.G), c.red,
                                       acoplamientos);
    if (c.tierra_conductor == 0.0) return t;
    return py::reinterpret_steal<py::tuple>(PySequence_Concat(t.ptr(), py::make_tuple(c.tierra_conductor).ptr()));
}

// A state's case is checked as a case given by keywords is: its values, as the case holds them
// in farads, turned back to its unit for the check, which names the key at fault.
void comprobar_caso(const cadena::Caso& c, const char* clase) {
    cadena::Caso dado = c;
    const auto en_unidad = [&](double& x) { x = cadena::en_unidad(x, c.unidad); };
    for (auto* lista : {&dado.C, &dado.CT, &dado.CC}) std::for_each(lista->begin(), lista->end(), en_unidad);
    for (auto* unico : {&dado.unicos.C, &dado.unicos.CT, &dado.unicos.CC}) {
        if (*unico) en_unidad(**unico);
    }
    for (cadena::Acoplamiento& a : dado.acoplamientos) en_unidad(a.valor);
    for (double& g : dado.G) g *= 1e6;
    if (dado.unicos.G) *dado.unicos.G *= 1e6;
    auto defecto = cadena::comprobar(dado);
    if (!defecto && !std::isfinite(c.tierra_conductor)) defecto = cadena::Defecto{"acoplamientos", std::nullopt, "debe ser un numero finito"};
    if (!defecto && c.tierra_conductor < 0.0) defecto = cadena::Defecto{"acoplamientos", std::nullopt, "no puede ser negativo"};
    if (defecto) {
        lanzar(PyExc_ValueError, std::string("el estado no es el de un plovek.") + clase + " valido: " + cadena::quien(*defecto) +
                                     " " + defecto->texto);
    }
}

cadena::Caso caso_de_tupla(const py::tuple& t, const char* clase) {
    if (t.size() != miembros_de_caso && t.size() != miembros_de_caso + 1) ajeno(clase);
    cadena::Caso c;
    c.titulo = t[0].cast<std::string>();
    c.unidad = static_cast<cadena::Unidad>(t[1].cast<int>());
    c.C = t[2].cast<std::vector<double>>();
    c.CT = t[3].cast<std::vector<double>>();
    c.CC = t[4].cast<std::vector<double>>();
    c.m = opcional_de<double>(t[5]);
    c.tension_kv = opcional_de<double>(t[6]);
    c.G = t[7].cast<std::vector<double>>();
    c.frecuencia_hz = t[8].cast<double>();
    c.unicos.C = opcional_de<double>(t[9]);
    c.unicos.CT = opcional_de<double>(t[10]);
    c.unicos.CC = opcional_de<double>(t[11]);
    c.unicos.G = opcional_de<double>(t[12]);
    c.red = t[13].cast<bool>();
    for (py::handle a : t[14]) {
        const auto terna = a.cast<py::tuple>();
        if (terna.size() != 3) ajeno(clase);
        c.acoplamientos.push_back({terna[0].cast<int>(), terna[1].cast<int>(), terna[2].cast<double>()});
    }
    if (t.size() > miembros_de_caso) c.tierra_conductor = t[miembros_de_caso].cast<double>();
    const int unidad = t[1].cast<int>();
    if (unidad < static_cast<int>(cadena::Unidad::pF) || unidad > static_cast<int>(cadena::Unidad::pu)) ajeno(clase);
    return c;
}

// A reading of a state whose members are not of their kinds (a cast that fails) is a state of
// another layout.
template <typename F>
auto leido(const char* clase, F&& leer) {
    try {
        return leer();
    } catch (const py::cast_error&) {
        ajeno(clase);
    }
}

py::tuple tupla_de_aislador(const cadena::Aislador& a) { return py::make_tuple(a.aislador, a.tension_pu); }

cadena::Aislador aislador_de_tupla(py::handle h) {
    const auto t = h.cast<py::tuple>();
    return {t[0].cast<int>(), t[1].cast<double>()};
}

// Declared ahead because the two directions recurse: a value may hold a list of values or an
// object of data, and each datum holds a value again.
py::object objeto_de_valor(const estudios::Valor& valor);
estudios::Valor valor_de_objeto(py::handle h);

py::object objeto_de_dato(const estudios::Dato& d) {
    return py::make_tuple(d.clave, objeto_de_valor(d.valor), d.rotulo, static_cast<int>(d.presentacion), d.despues);
}

estudios::Dato dato_de_objeto(py::handle h) {
    const auto t = h.cast<py::tuple>();
    return {t[0].cast<std::string>(), valor_de_objeto(t[1]), t[2].cast<std::string>(),
            static_cast<estudios::Presentacion>(t[3].cast<int>()), t[4].cast<std::string>()};
}

// A study's value as (the index of its alternative, its payload).
py::object objeto_de_valor(const estudios::Valor& valor) {
    // The index has to go with the payload because different alternatives share a Python type. A
    // double of 2.5 becomes (1, 2.5) and a Capacitancia of 2.5 becomes (4, 2.5); an empty Lista
    // and an empty Objeto are both empty lists, told apart only by 7 and 8.
    struct Visita {
        py::object operator()(std::monostate) const { return py::none(); }
        py::object operator()(double x) const { return py::float_(x); }
        py::object operator()(int k) const { return py::int_(k); }
        py::object operator()(bool b) const { return py::bool_(b); }
        py::object operator()(const estudios::Capacitancia& c) const { return py::float_(c.valor); }
        py::object operator()(const cadena::Aislador& a) const { return tupla_de_aislador(a); }
        py::object operator()(const std::string& t) const { return py::str(t); }
        py::object operator()(const estudios::Valor::Lista& l) const {
            py::list lista;
            for (const estudios::Valor& v : l) lista.append(objeto_de_valor(v));
            return lista;
        }
        // A list of data tuples and not a dict, so the order, the label, the form and the trailing
        // text of each datum survive.
        py::object operator()(const estudios::Valor::Objeto& o) const {
            py::list lista;
            for (const estudios::Dato& d : o) lista.append(objeto_de_dato(d));
            return lista;
        }
    };
    return py::make_tuple(valor.v.index(), std::visit(Visita{}, valor.v));
}

estudios::Valor valor_de_objeto(py::handle h) {
    const auto t = h.cast<py::tuple>();
    const py::object x = t[1];
    estudios::Valor v;
    // The case numbers are the positions of the alternatives in the variant, as index() gave them
    // when the state was written. Reordering the variant or inserting an alternative before the
    // last shifts them, and old states would then be read as the wrong type. Each cast names the
    // exact C++ type, since that type is what selects the alternative on assignment.
    switch (t[0].cast<int>()) {
    case 0: break;
    case 1: v.v = x.cast<double>(); break;
    case 2: v.v = x.cast<int>(); break;
    case 3: v.v = x.cast<bool>(); break;
    case 4: v.v = estudios::Capacitancia{x.cast<double>()}; break;
    case 5: v.v = aislador_de_tupla(x); break;
    case 6: v.v = x.cast<std::string>(); break;
    case 7: {
        estudios::Valor::Lista l;
        for (py::handle e : x) l.push_back(valor_de_objeto(e));
        v.v = std::move(l);
        break;
    }
    case 8: {
        estudios::Valor::Objeto o;
        for (py::handle e : x) o.push_back(dato_de_objeto(e));
        v.v = std::move(o);
        break;
    }
    // An index outside 0 to 8 is refused instead of giving an empty value.
    default: lanzar(PyExc_ValueError, "el estado no es el de un plovek.Solucion de esta version");
    }
    return v;
}

estudios::Resultado resultado_de_estado(const py::tuple& t) {
    estudios::Resultado r;
    r.caso = caso_de_tupla(t[2].cast<py::tuple>(), "Solucion");
    r.solucion.potencial = t[3].cast<std::vector<double>>();
    r.solucion.tension = t[4].cast<std::vector<double>>();
    r.solucion.fase = t[5].cast<std::vector<double>>();
    r.analisis.mas_solicitado = aislador_de_tupla(t[6]);
    r.analisis.menos_solicitado = aislador_de_tupla(t[7]);
    r.analisis.eficiencia = t[8].cast<double>();
    for (py::handle d : t[9]) r.datos.push_back(dato_de_objeto(d));
    r.avisos = t[10].cast<std::vector<std::string>>();
    r.barrido = t[11].cast<std::vector<std::pair<std::string, double>>>();
    return r;
}

}  // namespace

py::object reducido(const py::object& objeto, int protocolo, const char* clase) {
    if (protocolo < 2) {
        lanzar(PyExc_TypeError, std::string("un plovek.") + clase + " se guarda con pickle desde el protocolo 2, no con el " +
                                    std::to_string(protocolo));
    }
    return py::module_::import("builtins").attr("object").attr("__reduce_ex__")(objeto, protocolo);
}

py::tuple estado_de_caso(const Caso& c) { return py::make_tuple("Caso", version_de_caso, tupla_de_caso(c.caso)); }

Caso caso_de_estado(const py::tuple& t) {
    Caso c = leido("Caso", [&] {
        if (t.size() == 4 && version_del_estado(t, "Caso") == version_de_caso_anterior) {
            // Its case without n came as a string of two, whose values given once it keeps.
            Caso c{caso_de_tupla(t[2].cast<py::tuple>(), "Caso")};
            if (t[3].cast<bool>()) {
                for (std::vector<double>* v : {&c.caso.C, &c.caso.CT, &c.caso.CC, &c.caso.G}) v->clear();
            }
            return c;
        }
        comprobar_estado(t, "Caso", version_de_caso, 3);
        return Caso{caso_de_tupla(t[2].cast<py::tuple>(), "Caso")};
    });
    comprobar_caso(c.caso, "Caso");
    return c;
}

py::tuple estado_de_solucion(const estudios::Resultado& r) {
    py::list datos;
    for (const estudios::Dato& d : r.datos) datos.append(objeto_de_dato(d));
    return py::make_tuple("Solucion", version_de_solucion, tupla_de_caso(r.caso), r.solucion.potencial, r.solucion.tension,
                          r.solucion.fase, tupla_de_aislador(r.analisis.mas_solicitado),
                          tupla_de_aislador(r.analisis.menos_solicitado), r.analisis.eficiencia, datos, r.avisos,
                          r.barrido);
}

estudios::Resultado solucion_de_estado(const py::tuple& t) {
    comprobar_estado(t, "Solucion", version_de_solucion, 12);
    estudios::Resultado r = leido("Solucion", [&] { return resultado_de_estado(t); });
    comprobar_caso(r.caso, "Solucion");
    // What the solution shows is indexed by the insulators of its case.
    const std::size_t n = r.caso.C.size();
    const auto aislador = [&](const cadena::Aislador& a) { return a.aislador >= 1 && static_cast<std::size_t>(a.aislador) <= n; };
    if (r.caso.sin_aisladores() || r.solucion.potencial.size() != n + 1 || r.solucion.tension.size() != n ||
        (!r.solucion.fase.empty() && r.solucion.fase.size() != n) || !aislador(r.analisis.mas_solicitado) ||
        !aislador(r.analisis.menos_solicitado)) {
        ajeno("Solucion");
    }
    return r;
}

}  // namespace modulo
