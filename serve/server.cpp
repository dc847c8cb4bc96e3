// vorn serve's HTTP server.
#include "serve/server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "serve/api.h"
#include "serve/enginesession.h"
#include "serve/hostcheck.h"
#include "serve/statusline.h"
#include "serve/webfiles.h"

namespace vorn::serve {
namespace {

using nlohmann::json;

// How often an analysis stream looks at the engine's status text, and how
// long it may be silent before it sends a comment. Only a write tells that
// the page has gone (the first after it closed still succeeds, the next
// fails), so the comments come often enough for the analysis to stop
// within a second of it.
constexpr auto POLLINTERVAL = std::chrono::milliseconds(5);
constexpr auto KEEPALIVE = std::chrono::milliseconds(250);

struct contenttype {
    const char* extension;
    const char* type;
};
constexpr contenttype CONTENTTYPES[] = {
    {".html", "text/html; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"}, {".txt", "text/plain; charset=utf-8"},
    {".svg", "image/svg+xml"}, {".png", "image/png"}, {".ico", "image/x-icon"},
};

const char* mimetype(std::string_view name) {
    for (const contenttype& c : CONTENTTYPES) {
        const std::string_view e = c.extension;
        // The length test comes first because the subtraction is unsigned and would wrap for a
        // name shorter than the extension. For "/app.js" and ".js" the tail starts at 7 - 3 = 4.
        if (name.size() >= e.size() && name.substr(name.size() - e.size()) == e) return c.type;
    }
    return "application/octet-stream";
}

// The API's requests and what answers them: a request without a body (GET)
// or with one (POST). Any other method on one of them is answered 405 with
// the methods it takes.
struct apiroute {
    const char* path;
    answer (*get)();
    answer (*post)(const std::string& body);
};

answer stopwithbody(const std::string&) { return stoprequest(); }

constexpr apiroute APIROUTES[] = {
    {"/api/moves", nullptr, movesrequest},
    {"/api/move", nullptr, moverequest},
    {"/api/replay", nullptr, replayrequest},
    {"/api/lines", nullptr, linesrequest},
    {"/api/database", nullptr, databaserequest},
    {"/api/pdn/read", nullptr, pdnreadrequest},
    {"/api/pdn/write", nullptr, pdnwriterequest},
    {"/api/stop", nullptr, stopwithbody},
    {"/api/settings", settingsrequest, changesettingsrequest},
    {"/api/status", statusrequest, nullptr},
    {"/api/openings", openingsrequest, nullptr},
};
// The analysis streams its answer, and takes only GET.
constexpr const char* ANALYZEPATH = "/api/analyze";

// The methods a path of the API takes, as an Allow header lists them; empty
// for a path that is none of the API's.
std::string allowedmethods(const std::string& path) {
    if (path == ANALYZEPATH) return "GET, HEAD";
    for (const apiroute& r : APIROUTES) {
        if (path != r.path) continue;
        if (r.get && r.post) return "GET, HEAD, POST";
        return r.get ? "GET, HEAD" : "POST";
    }
    return "";
}

struct serverstate {
    std::mutex lock;
    httplib::Server* server = nullptr;
    bool stopping = false;  // stopserver was called: new requests are refused
};
serverstate servers;

bool serverstopping() {
    std::lock_guard<std::mutex> hold(servers.lock);
    return servers.stopping;
}

void sendanswer(httplib::Response& res, const answer& a) {
    res.status = a.status;
    // Answers describe the state of the moment, such as the settings or the engine's status, so
    // the browser must not reuse a stored one.
    res.set_header("Cache-Control", "no-store");
    res.set_content(jsontext(a.body), "application/json");
}

// The Host header as a refusal shows it: short, whatever was sent.
std::string shownhost(const std::string& host) { return host.size() > 80 ? host.substr(0, 80) + "..." : host; }

// A request is refused before it is routed when a page of another site made
// the browser send it: the server answers only to its own names (a name
// that a foreign site points at this machine is refused), and the API's
// requests that change anything must come as JSON, which a foreign page
// cannot send without the browser asking this server first.
bool admittedhost(const hostnames& names, const httplib::Request& req, std::string& why) {
    if (req.get_header_value_count("Host") != 1) {
        why = req.has_header("Host") ? "the request has more than one Host header" : "the request has no Host header";
        return false;
    }
    const std::string host = req.get_header_value("Host");
    if (!acceptedhost(names, host)) {
        why = "this server answers only to " + hostnamestext(names) + ", not \"" + shownhost(host) + "\"";
        return false;
    }
    return true;
}

bool admitted(const hostnames& names, const httplib::Request& req, std::string& why) {
    if (!admittedhost(names, req, why)) return false;
    if (req.method == "POST" && req.path.rfind("/api/", 0) == 0) {
        const std::string type = req.get_header_value("Content-Type");
        if (type.rfind("application/json", 0) != 0) {
            why = "the request body must be sent as application/json";
            return false;
        }
    }
    return true;
}

// The library reads a request's body only after the pre-routing handler: a
// refusal there would leave the body on the connection, to be read as the
// next request. Requests with a body are checked by their route instead.
bool readsbody(const httplib::Request& req) {
    return req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE";
}

using routehandler = std::function<void(const httplib::Request&, httplib::Response&)>;

// A POST route that is admitted (once its body is read) before it is handled.
void admittedpost(httplib::Server& svr, const hostnames& names, const char* path, routehandler handler) {
    svr.Post(path, [&names, handler](const httplib::Request& req, httplib::Response& res) {
        std::string why;
        if (!admitted(names, req, why)) {
            sendanswer(res, failure(400, why));
            return;
        }
        handler(req, res);
    });
}

// A request for a path of the API by a method it does not take, or for a
// path that is none of the API's.
void wrongrequest(const httplib::Request& req, httplib::Response& res) {
    const std::string allow = allowedmethods(req.path);
    if (allow.empty()) {
        sendanswer(res, failure(404, "no such request: " + req.method + " " + req.path));
        return;
    }
    sendanswer(res, failure(405, req.path + " takes " + allow + ", not " + req.method));
    res.set_header("Allow", allow);
}

// Server-sent events: the status lines of the analysis as the engine writes
// them, then a "done" event with the last one.
struct analysisstream {
    std::string last;
    std::chrono::steady_clock::time_point lastwrite = std::chrono::steady_clock::now();
    bool finished = false;  // the analysis ended and the stream told so
    bool stopped = false;   // the page went away and the analysis was stopped
};

bool sendevent(httplib::DataSink& sink, const char* event, const json& data) {
    // The empty line ends the event; the browser delivers it only when that line has arrived.
    const std::string text = std::string("event: ") + event + "\ndata: " + jsontext(data) + "\n\n";
    return sink.write(text.data(), text.size());
}

// Stops whatever the engine searches, waiting for it to be idle.
void stopengine() {
    double waited = 0;
    bool idle = false;
    stopsearch(STOPWAITMS, waited, idle);
}

// The page of a stream went away before the analysis ended: the analysis
// is stopped, once. The flag is raised only while the analysis holds the
// engine, a millisecond at a time, so that a move another page asks for
// as soon as the engine is free plays on.
void abandonanalysis(analysisstream& stream) {
    if (stream.finished || stream.stopped) return;
    stream.stopped = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(STOPWAITMS);
    while (currenttask() == ANALYSISTASK && std::chrono::steady_clock::now() < deadline) {
        double waited = 0;
        bool idle = false;
        stopsearch(1, waited, idle);
    }
}

bool streamanalysis(analysisstream& stream, httplib::DataSink& sink) {
    for (int i = 0; i < 100 && !stream.finished; ++i) {
        std::string result;
        const bool ended = analysisended(result);
        const std::string text = ended ? result : livestatus();
        if (!text.empty() && text != stream.last) {
            stream.last = text;
            json data = statusjson(readstatus(text));
            if (!sendevent(sink, "status", data)) {
                abandonanalysis(stream);
                return false;
            }
            stream.lastwrite = std::chrono::steady_clock::now();
        }
        if (ended) {
            json data = statusjson(readstatus(result));
            data["static"] = session.staticevaluation;
            sendevent(sink, "done", data);
            stream.finished = true;
            sink.done();
            return true;
        }
        if (std::chrono::steady_clock::now() - stream.lastwrite > KEEPALIVE) {
            static constexpr char comment[] = ": searching\n\n";
            if (!sink.write(comment, sizeof comment - 1)) {
                abandonanalysis(stream);
                return false;
            }
            stream.lastwrite = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(POLLINTERVAL);
    }
    return true;
}

void analyzeroute(const httplib::Request& req, httplib::Response& res) {
    if (!req.has_param("fen")) {
        sendanswer(res, failure(400, "the parameter \"fen\" (a position text) is missing"));
        return;
    }
    const answer a = beginanalysisrequest(req.get_param_value("fen"));
    if (a.status != 200) {
        sendanswer(res, a);
        return;
    }
    auto stream = std::make_shared<analysisstream>();
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream", [stream](size_t, httplib::DataSink& sink) { return streamanalysis(*stream, sink); },
        // Called when the stream ends, whether the page stayed to its end
        // or not.
        [stream](bool) { abandonanalysis(*stream); });
}

void apiroutes(httplib::Server& svr, const hostnames& names) {
    for (const apiroute& r : APIROUTES) {
        if (r.get) svr.Get(r.path, [get = r.get](const httplib::Request&, httplib::Response& res) { sendanswer(res, get()); });
        if (r.post) {
            admittedpost(svr, names, r.path, [post = r.post](const httplib::Request& req, httplib::Response& res) {
                sendanswer(res, post(req.body));
            });
        }
    }
    svr.Get(ANALYZEPATH, analyzeroute);
    // Every other request under /api/: a method the path does not take, or
    // no such path.
    svr.Get(R"(/api/.*)", wrongrequest);
    admittedpost(svr, names, R"(/api/.*)", wrongrequest);
    auto hostonly = [&names](const httplib::Request& req, httplib::Response& res) {
        std::string why;
        if (!admittedhost(names, req, why)) sendanswer(res, failure(400, why));
        else wrongrequest(req, res);
    };
    svr.Put(R"(/api/.*)", hostonly);
    svr.Patch(R"(/api/.*)", hostonly);
    svr.Delete(R"(/api/.*)", hostonly);
    svr.Options(R"(/api/.*)", hostonly);
}

void pageroute(httplib::Server& svr) {
    // The page: its files come from memory; no request names a file on disk.
    svr.Get(R"(/[A-Za-z0-9_.\-]*)", [](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.path == "/" ? "/index.html" : req.path;
        const webfile* f = findwebfile(name);
        if (f == nullptr) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        res.set_content(reinterpret_cast<const char*>(f->data), f->size, mimetype(name));
    });
}

// What every request passes through: the admission, the headers that keep
// the page out of other sites' frames, and the answers to requests that
// cannot be read or that failed.
void handlers(httplib::Server& svr, const hostnames& names) {
    svr.set_pre_routing_handler([&names](const httplib::Request& req, httplib::Response& res) {
        std::string why;
        if (serverstopping()) {
            sendanswer(res, failure(503, "the server is stopping"));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (readsbody(req) || admitted(names, req, why)) return httplib::Server::HandlerResponse::Unhandled;
        sendanswer(res, failure(400, why));
        return httplib::Server::HandlerResponse::Handled;
    });
    svr.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("X-Frame-Options", "DENY");
        res.set_header("Content-Security-Policy",
                       "default-src 'self'; img-src 'self' data:; object-src 'none'; frame-ancestors 'none'");
    });
    svr.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (res.status == 413) {
            sendanswer(res, failure(400, "the request body is larger than " + std::to_string(bodylimit(req.path)) +
                                             " bytes"));
        } else if (res.body.empty()) {
            sendanswer(res, failure(res.status, "the request could not be read (HTTP " + std::to_string(res.status) + ")"));
        }
    });
    svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
        std::string what = "unknown";
        try {
            if (e) std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = x.what();
        } catch (...) {
        }
        sendanswer(res, failure(500, "the server failed: " + what));
    });
}

// Binds the address; the port listened on, 0 when it cannot be bound.
int bindserver(httplib::Server& svr, const serveroptions& options) {
    if (options.port == 0) return std::max(0, svr.bind_to_any_port(options.bind));
    return svr.bind_to_port(options.bind, options.port) ? options.port : 0;
}

}  // namespace

bool runserver(const serveroptions& options, const std::function<void(int port)>& onready, std::string& error) {
    httplib::Server svr;
    // Bodies a little beyond a route's limit are read and refused by the API
    // with a message; far larger ones the library refuses itself, and the
    // error handler gives them the same answer.
    svr.set_payload_max_length(LARGESTBODYLIMIT + BODYLIMIT);
    svr.set_read_timeout(5, 0);
    svr.set_write_timeout(5, 0);
    svr.set_keep_alive_timeout(2);
    // An answer goes out as its head and then its body: without this the
    // body waits for the client's delayed acknowledgement of the head
    // (some 40 ms on Linux).
    svr.set_tcp_nodelay(true);

    const int port = bindserver(svr, options);
    if (port == 0) {
        error = "cannot listen on " + options.bind + " port " + std::to_string(options.port);
        return false;
    }
    // The names of the address and the port just bound: with --port 0 the
    // port is known only now.
    const hostnames names = servernames(options.bind, port);
    handlers(svr, names);
    apiroutes(svr, names);
    pageroute(svr);
    {
        std::lock_guard<std::mutex> hold(servers.lock);
        if (servers.stopping) {
            servers.stopping = false;
            return true;
        }
        servers.server = &svr;
    }
    onready(port);
    svr.listen_after_bind();
    {
        std::lock_guard<std::mutex> hold(servers.lock);
        servers.server = nullptr;
        servers.stopping = false;
    }
    return true;
}

void stopserver() {
    {
        std::lock_guard<std::mutex> hold(servers.lock);
        servers.stopping = true;
    }
    // No request starts a search from here on: what searches now is stopped,
    // and the streams that show it end.
    stopengine();
    std::lock_guard<std::mutex> hold(servers.lock);
    if (servers.server != nullptr) servers.server->stop();
}

}  // namespace vorn::serve
