// Page script as the web client in Internet Explorer runs it: the service
// by its ProgID, the component loaded and called through a site, and the
// listener's functions called back. Each line printed is checked by
// PageScriptTest.

var listener = {
    registerClassName: function (name) { WScript.Echo("registerClassName " + name); },
    addError: function (code, source, description, scode) {
        WScript.Echo("addError " + code + " " + source + " " + description + " " + scode);
    },
    externalEvent: function (source, message, data) {
        WScript.Echo("externalEvent " + source + " " + message);
    },
    setStatusLine: function (text) { WScript.Echo("setStatusLine " + text); },
    resetStatusLine: function () { WScript.Echo("resetStatusLine"); },
    messageBox: function (text) { WScript.Echo("messageBox " + text); },
    queryBox: function (text) { return true; },
    getUserAgent: function () { return "cscript"; },
    getVersion: function () { return "8.3.24"; }
};

function show(value) { return typeof value + ":" + value; }

var service = new ActiveXObject("Trebanix.AddInServiceEx_1323");
service.init(listener);
service.loadAddIn("Sign", "http://127.0.0.1/not-a-library.dll", 2);
var site = service.createInstance("Sign.Kalvorine");
WScript.Echo("name " + site.getName());
WScript.Echo("version " + site.getVersion());

WScript.Echo("Version " + show(site.call("Version", [])));
WScript.Echo("IsEnabled " + show(site.getPropertyValue("IsEnabled")));
site.call("ShowInStatusLine", ["ready"]);

// Login with user 1 and the PIN against the agent.
var login = ["1", "1234"];
WScript.Echo("Login " + show(site.call("Login", login)));
var wrongPin = ["1", "0000"];
WScript.Echo("Login with a wrong PIN " + show(site.call("Login", wrongPin)));

// By-reference outputs come back into the script array.
var address = ["", ""];
var rc = site.call("GetCurrentIPnMAC", address);
WScript.Echo("GetCurrentIPnMAC " + show(rc) + " " + typeof address[0] + " " + typeof address[1]);

// Nothing script can reach loads a library or creates a class of its
// choosing: the canary library (its path is the script's argument, its
// ProgID registered) marks the process if anything loads it.
var canaryPath = WScript.Arguments(0);
var fresh = service.createInstance("Sign.Kalvorine");
try {
    fresh.initialize("PellucoreTest.Canary", 1, 1, "");
    WScript.Echo("initialize reached");
} catch (e) {
    WScript.Echo("initialize refused");
}
try {
    fresh.initialize("CPellucore", 1, 2, canaryPath);
    WScript.Echo("initialize reached");
} catch (e) {
    WScript.Echo("initialize refused");
}
service.loadAddIn("Other", canaryPath, 1);
service.loadAddIn("Third", "PellucoreTest.Canary", 1);
WScript.Echo("other " + service.createInstance("Other.Kalvorine").getName());
var environment = new ActiveXObject("WScript.Shell").Environment("PROCESS");
WScript.Echo("canary [" + environment("TREBANIX_CANARY") + "]");

service.releaseObject(site);
site.done();
WScript.Echo("end");
