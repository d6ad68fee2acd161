// Page script that ends a site from inside the component's own call: in
// the status-line text of ShowInStatusLine, and in the event of the
// component's timer, which the page's message loop runs. Each site here is
// the only one that holds the component's library, so ending it lets the
// library go. The script must run to its end; each line printed is checked
// by PageScriptTest.

var service = null;
var ending = null;  // {site, how}: the site to end at the next chance, and how

// Ends the site in `ending`: by done, or by letting go of it (and, last,
// of the service too).
function endInside(what) {
    if (ending == null) return;
    var site = ending.site, how = ending.how;
    ending = null;
    WScript.Echo(what + " ends its site by " + how);
    if (how == "done") {
        site.done();
        tryCall(site);
    } else {
        service.releaseObject(site);
        site = null;
        if (how == "letting go of everything") service = null;
        CollectGarbage();
    }
}

function tryCall(site) {
    try {
        site.call("Version", []);
        WScript.Echo("the ended site answered");
    } catch (e) {
        WScript.Echo("the ended site refuses calls");
    }
}

var listener = {
    registerClassName: function (name) { WScript.Echo("registerClassName " + name); },
    setStatusLine: function (text) { endInside("setStatusLine " + text); },
    externalEvent: function (source, message, data) { endInside("externalEvent " + source + " " + message); }
};

// The browser's message loop between script turns.
var loop = new ActiveXObject("PellucoreTest.MessageLoop");
service = new ActiveXObject("Trebanix.AddInServiceEx_1323");
service.init(listener);
service.loadAddIn("Sign", "http://127.0.0.1/not-a-library.dll", 2);

var site = service.createInstance("Sign.Kalvorine");
ending = {site: site, how: "done"};
site.call("ShowInStatusLine", ["closing"]);
WScript.Echo("ShowInStatusLine returned");
tryCall(site);
site = null;

ending = {site: service.createInstance("Sign.Kalvorine"), how: "letting go of it"};
ending.site.call("ShowInStatusLine", ["leaving"]);
WScript.Echo("ShowInStatusLine returned");

site = service.createInstance("Sign.Kalvorine");
ending = {site: site, how: "done"};
site.call("StartTimer", []);
loop.run(1000);
tryCall(site);
site = null;

ending = {site: service.createInstance("Sign.Kalvorine"), how: "letting go of everything"};
ending.site.call("StartTimer", []);
loop.run(1000);
WScript.Echo("end");
