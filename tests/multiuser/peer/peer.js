// The second phone of the hub tests: joins a room with the phone on the simulated hub, writes a value,
// waits for the phone's value and reads the room back. Arguments: the hub's base address, the phone's
// connection id. Prints one line per step; exits 0 when every step passed.
"use strict";
const signalR = require("@microsoft/signalr");

const [base, phoneId] = process.argv.slice(2);
const say = (line) => process.stdout.write(line + "\n");
const fail = (why) => {
    say("failed: " + why);
    process.exit(1);
};
setTimeout(() => fail("timed out"), 20000).unref();

const connection = new signalR.HubConnectionBuilder()
    .withUrl(base + "roomHub/", { skipNegotiation: true, transport: signalR.HttpTransportType.WebSockets })
    .configureLogging(signalR.LogLevel.Warning)
    .build();

let roomReady;
const room = new Promise((resolve) => (roomReady = resolve));
let phoneValue;
const seen = new Promise((resolve) => (phoneValue = resolve));

connection.on("OnStartNewSession", (r) => roomReady(r.RoomId ?? r.roomId));
connection.on("OnValueChanged", (key, value) => {
    if (key === "phone_key") phoneValue(value);
});

(async () => {
    await connection.start();
    say("connected " + (await connection.invoke("GetMyConnectionId")));
    await connection.invoke("StartNewSessionWith", phoneId, 0, 1);
    const roomId = await room;
    say("room " + roomId);
    const stored = await connection.invoke("InsertOrUpdate", roomId, { Key: "npm_key", Value: "from npm" });
    say("stored " + stored);
    say("seen phone_key=" + (await seen));
    const values = await connection.invoke("GetValuesInRoom", roomId);
    say("values " + JSON.stringify(values));
    await connection.stop();
    process.exit(0);
})().catch((e) => fail(String(e)));
