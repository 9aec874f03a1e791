// Reading back what the DXF writer wrote, for assertions: the layer names of the LAYER table and
// the entities of the ENTITIES section with their groups, and the outside checker: ezdxf
// (python3-ezdxf under /usr/bin/python3) reads and audits a file and reports its entity counts,
// layers and extents.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvel::test {

struct DxfEntity {
  std::string type;
  std::vector<std::pair<int, std::string>> groups;

  std::string Get(int code) const {
    for (const auto& [c, v] : groups)
      if (c == code) return v;
    return {};
  }
  double Real(int code) const { return std::stod(Get(code)); }
};

struct DxfFile {
  std::vector<std::string> layers;
  std::vector<DxfEntity> entities;
  bool crlfOnly = true;  // every line ends with CR LF

  std::vector<DxfEntity> OfType(const std::string& type) const {
    std::vector<DxfEntity> out;
    for (const DxfEntity& e : entities)
      if (e.type == type) out.push_back(e);
    return out;
  }
  std::map<std::string, int> Counts() const {
    std::map<std::string, int> counts;
    for (const DxfEntity& e : entities) ++counts[e.type];
    return counts;
  }
};

inline DxfFile ParseDxf(const std::string& text) {
  DxfFile file;
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line.empty() || line.back() != '\r') file.crlfOnly = false;
    else line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  std::string section;
  DxfEntity* current = nullptr;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const int code = std::stoi(lines[i]);
    const std::string& value = lines[i + 1];
    if (code == 0) {
      current = nullptr;
      if (value == "SECTION" || value == "ENDSEC") section.clear();
      else if (section == "ENTITIES" && value != "ENDSEC") current = &file.entities.emplace_back(DxfEntity{value, {}});
      else if (section == "TABLES" && value == "LAYER") current = &file.entities.emplace_back(DxfEntity{"#LAYER", {}});
      continue;
    }
    if (code == 2 && section.empty()) section = value;
    if (current) current->groups.emplace_back(code, value);
  }
  std::erase_if(file.entities, [&](const DxfEntity& e) {
    if (e.type != "#LAYER") return false;
    if (!e.Get(2).empty()) file.layers.push_back(e.Get(2));
    return true;
  });
  return file;
}

/// What ezdxf made of a file: the auditor's errors, entity counts, layer names (as ezdxf
/// decodes them from CP932, printed as UTF-8) and the extents of the entities' points.
struct EzdxfReport {
  int errors = -1;
  std::map<std::string, int> counts;
  std::vector<std::string> layers;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

/// The same extents from our own reading of the text.
inline void Extents(const DxfFile& f, double& minX, double& minY, double& maxX, double& maxY) {
  bool first = true;
  auto take = [&](double x, double y) {
    if (first) minX = maxX = x, minY = maxY = y, first = false;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  };
  for (const DxfEntity& e : f.entities) {
    take(e.Real(10), e.Real(20));
    if (e.type == "LINE") take(e.Real(11), e.Real(21));
    if (e.type == "CIRCLE" || e.type == "ARC") {
      take(e.Real(10) - e.Real(40), e.Real(20) - e.Real(40));
      take(e.Real(10) + e.Real(40), e.Real(20) + e.Real(40));
    }
  }
}

constexpr const char* kEzdxfScript = R"(
import sys
try:
    import ezdxf
except ImportError:
    print('missing'); sys.exit(0)
doc = ezdxf.readfile(sys.argv[1], encoding='cp932')
print('errors', len(doc.audit().errors))
xs, ys = [], []
for e in doc.modelspace():
    print('entity', e.dxftype())
    t = e.dxftype()
    if t == 'LINE': pts = [e.dxf.start, e.dxf.end]
    elif t == 'POINT': pts = [e.dxf.location]
    elif t == 'TEXT': pts = [e.dxf.insert]
    else:
        c, r = e.dxf.center, e.dxf.radius
        pts = [c, (c[0] - r, c[1] - r), (c[0] + r, c[1] + r)]
    xs += [p[0] for p in pts]; ys += [p[1] for p in pts]
for l in doc.layers:
    if l.dxf.name != 'Defpoints': sys.stdout.buffer.write(('layer ' + l.dxf.name + '\n').encode('utf-8'))
if xs: print('extents %.9f %.9f %.9f %.9f' % (min(xs), min(ys), max(xs), max(ys)))
)";

/// Runs a script with /usr/bin/python3 on one argument; its output lines, or nullopt when
/// python3 or ezdxf is missing (the script then prints "missing").
inline std::optional<std::vector<std::string>> RunEzdxfScript(const char* script, const std::string& arg) {
  const std::string command = "/usr/bin/python3 -c \"$ORVEL_EZDXF_SCRIPT\" '" + arg + "' 2>&1";
  ::setenv("ORVEL_EZDXF_SCRIPT", script, 1);
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
  const int status = ::pclose(pipe);
  if (output.starts_with("missing") || status == 127 << 8 || output.find("No such file") != std::string::npos)
    return std::nullopt;
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < output.size()) {
    std::size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    lines.push_back(output.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

/// Runs ezdxf on path; nothing when /usr/bin/python3 or ezdxf is missing (the caller then leaves
/// through ORVEL_SKIP_OR_FAIL).
inline std::optional<EzdxfReport> RunEzdxf(const std::string& path) {
  const auto lines = RunEzdxfScript(kEzdxfScript, path);
  if (!lines) return std::nullopt;
  EzdxfReport r;
  for (const std::string& line : *lines) {
    if (line.starts_with("errors ")) r.errors = std::stoi(line.substr(7));
    else if (line.starts_with("entity ")) ++r.counts[line.substr(7)];
    else if (line.starts_with("layer ")) r.layers.push_back(line.substr(6));
    else if (line.starts_with("extents ")) std::sscanf(line.c_str() + 8, "%lf %lf %lf %lf", &r.minX, &r.minY, &r.maxX, &r.maxY);
    else ADD_FAILURE() << "ezdxf: " << line;
  }
  return r;
}

/// What ezdxf's recover road made of a file, reading it as another program would: without being
/// told the encoding. The code page it took, the errors of the recovery (decoding errors among
/// them) and of the audit, and the texts of the TEXT entities and the layer names as Unicode
/// (printed as UTF-8), in file order.
struct EzdxfRecovered {
  std::string failure;  // set when ezdxf could not read the file at all
  std::string encoding;
  std::vector<std::string> recoverErrors;
  std::vector<std::string> auditErrors;
  std::vector<std::string> texts;
  std::vector<std::string> layers;
};

constexpr const char* kEzdxfRecoverScript = R"(
import sys
try:
    import ezdxf
    from ezdxf import recover
except ImportError:
    print('missing'); sys.exit(0)
def out(s):
    sys.stdout.buffer.write((s + '\n').encode('utf-8', 'backslashreplace'))
for path in open(sys.argv[1], encoding='utf-8').read().splitlines():
    out('file ' + path)
    try:
        doc, auditor = recover.readfile(path)
    except Exception as e:
        out('failure %s %s' % (type(e).__name__, e)); continue
    out('encoding ' + doc.encoding)
    for e in auditor.errors: out('recover %s' % e.message)
    for e in doc.audit().errors: out('audit %s' % e.message)
    for e in doc.modelspace():
        if e.dxftype() == 'TEXT': out('text ' + e.dxf.text)
    for l in doc.layers: out('layer ' + l.dxf.name)
)";

/// Runs ezdxf's recover road on each file; by path. Empty when /usr/bin/python3 or ezdxf is
/// missing.
inline std::map<std::string, EzdxfRecovered> RunEzdxfRecover(const std::vector<std::string>& paths,
                                                            const std::string& listPath) {
  {
    std::ofstream list(listPath, std::ios::binary);
    for (const std::string& p : paths) list << p << "\n";
  }
  std::map<std::string, EzdxfRecovered> reports;
  const auto lines = RunEzdxfScript(kEzdxfRecoverScript, listPath);
  if (!lines) return reports;
  EzdxfRecovered* r = nullptr;
  for (const std::string& line : *lines) {
    const std::size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank), value = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (key == "file") r = &reports[value];
    else if (r == nullptr) ADD_FAILURE() << "ezdxf: " << line;
    else if (key == "failure") r->failure = value;
    else if (key == "encoding") r->encoding = value;
    else if (key == "recover") r->recoverErrors.push_back(value);
    else if (key == "audit") r->auditErrors.push_back(value);
    else if (key == "text") r->texts.push_back(value);
    else if (key == "layer") r->layers.push_back(value);
    else ADD_FAILURE() << "ezdxf: " << line;
  }
  return reports;
}

}  // namespace orvel::test
