// The other phone of a shared session on an outside hub, as a second client of that hub: prints its own
// connection id (the phone is told of it as the phone nearby), then plays the guest of the room the phone
// asks for. It follows the phone's explanation steps, joins once the phone has announced its anchor,
// places a product in front of the anchor, moves it, and leaves. Arguments: the hub's base address and
// the product's global id. Prints one line per step; exits 0 when every step passed.
"use strict";
const signalR = require("@microsoft/signalr");
const crypto = require("crypto");

const [base, product] = process.argv.slice(2);
const say = (line) => process.stdout.write(line + "\n");
const fail = (why) => {
    say("failed: " + why);
    process.exit(1);
};
setTimeout(() => fail("timed out"), 180000).unref();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const connection = new signalR.HubConnectionBuilder()
    .withUrl(base + "roomHub/", { skipNegotiation: true, transport: signalR.HttpTransportType.WebSockets })
    .configureLogging(signalR.LogLevel.Warning)
    .build();

let roomId;
let step = 0;
let roomReady, anchorShared;
const room = new Promise((resolve) => (roomReady = resolve));
const available = new Promise((resolve) => (anchorShared = resolve));
const idOf = (r) => r.RoomId ?? r.roomId;

connection.on("OnStartNewSession", (r) => roomReady(idOf(r)));
connection.on("OnSessionAvailable", (r) => anchorShared(r.CloudAnchorId ?? r.cloudAnchorId));
connection.on("OnValueChanged", (key, value) => {
    // The phone's Next: this phone takes the same step.
    if (key !== "sync_step" || !roomId) return;
    const reached = parseInt(value, 10);
    if (reached > step) {
        step = reached;
        say("step " + step);
        connection.invoke("InsertOrUpdate", roomId, { Key: "sync_step", Value: String(step) });
    }
});

const write = (key, value) => connection.invoke("InsertOrUpdate", roomId, { Key: key, Value: value });

(async () => {
    await connection.start();
    say("connected " + (await connection.invoke("GetMyConnectionId")));
    roomId = await room;
    say("room " + roomId);
    say("anchor " + (await available));
    say("joined " + (await connection.invoke("ClientJoin", roomId)));
    await sleep(3000);
    const uid = crypto.randomUUID();
    const placed = { uid, gid: product, pra: { x: 0.4, y: 0, z: 0.8 }, rra: { x: 0, y: 0, z: 0 }, idx: 1 };
    say("placed " + (await write(uid, JSON.stringify(placed))));
    await sleep(3000);
    const moved = { ...placed, pra: { x: 0.8, y: 0, z: 1.2 }, idx: 2 };
    say("moved " + (await write(uid, JSON.stringify(moved))));
    await sleep(3000);
    await connection.stop();
    say("left");
    process.exit(0);
})().catch((e) => fail(String(e)));
