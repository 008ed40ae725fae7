#!/usr/bin/env python3
"""Writes content/prefabs/Game.prefab and the application's scene documents
(content/scenes/app/*.scene.json built in, *.scene downloaded) from the overlay and loading-view prefabs, which they embed:
the engine's documents cannot refer to other prefabs. Run again after changing those prefabs."""
import copy
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
PREFABS = ROOT / "content" / "prefabs"
SCENES = ROOT / "content" / "scenes" / "app"

# In drawing order: the message boxes lie above the loading blocker, so a message shown while
# the loading view is up can be answered.
OVERLAYS = ["GenericLoadingView", "GenericSlowConnectionView", "GenericMessageView", "GenericMessageViewWithButton",
            "PlayerDisconnectedView", "PlayerSwitchAccountView"]


def prefab(name):
    return json.loads((PREFABS / f"{name}.prefab").read_text())["root"]


def rebase(node, old, new):
    """Moves every object reference of a prefab (a path from its root) under a new parent path."""
    def fix(value):
        if isinstance(value, str) and (value == old or value.startswith(old + "/")):
            return new + value[len(old):]
        if isinstance(value, list):
            return [fix(v) for v in value]
        if isinstance(value, dict):
            return {k: fix(v) for k, v in value.items()}
        return value

    def walk(n):
        for component in n.get("components", []):
            for key in list(component):
                if key != "type":
                    component[key] = fix(component[key])
        for child in n.get("children", []):
            walk(child)

    node = copy.deepcopy(node)
    walk(node)
    return node


def embedded(name, parent_path, new_name=None):
    node = prefab(name)
    node = rebase(node, node["name"], f"{parent_path}/{new_name or node['name']}")
    if new_name:
        node["name"] = new_name
    return node


def text(name, value, size, position):
    return {"name": name, "rect": {"size": [500, 80], "position": position},
            "components": [{"type": "Text", "text": value, "fontSize": size, "alignment": 4, "color": "#FFFFFF",
                            "sharedMaterial": "DejaVuSans Shadow"}]}


def button(path_name, label, position, color):
    return {"name": path_name, "rect": {"size": [360, 90], "position": position},
            "components": [{"type": "Image", "color": color}, {"type": "Button"}],
            "children": [{"name": "Label", "rect": {"stretch": True},
                          "components": [{"type": "Text", "text": label, "fontSize": 30, "alignment": 4,
                                          "color": "#FFFFFF", "sharedMaterial": "DejaVuSans Shadow"}]}]}


def write(path, document):
    path.write_text(json.dumps(document, indent=1) + "\n")


def game_prefab():
    game = {"name": "Game", "rect": {"stretch": True},
            "components": [{"type": "Canvas", "sortingOrder": 20}, {"type": "Game"}],
            "children": [{"name": "Music", "components": [{"type": "StageMusicSystem"}]}]}
    game["children"] += [embedded(o, "Game") for o in OVERLAYS]
    for child in game["children"]:
        # The connection-lost sign stays hidden until the connection check shows it (Game's start
        # initializes it a few frames after the object is made).
        if child["name"] == "PlayerDisconnectedView":
            child["active"] = False
    write(PREFABS / "Game.prefab", {"root": game})


def terms_prefab():
    # Hidden until the start scene shows it with its accept callback.
    root = {"name": "TermsAndConditionsView", "rect": {"stretch": True}, "active": False,
            "components": [{"type": "Image", "color": "#101830F0"},
                           {"type": "TermsAndConditionsView", "acceptButton": "TermsAndConditionsView/Accept",
                            "termsButton": "TermsAndConditionsView/Terms",
                            "privacyButton": "TermsAndConditionsView/Privacy"}],
            "children": [text("Title", "Terms and conditions", 40, [0, 250]),
                         text("Body", "Please read and accept the terms to play.", 26, [0, 150]),
                         button("Terms", "Terms", [0, 20], "#3A5A9A"),
                         button("Privacy", "Privacy", [0, -90], "#3A5A9A"),
                         button("Accept", "Accept", [0, -240], "#2E9A4A")]}
    write(PREFABS / "TermsAndConditionsView.prefab", {"root": root})


def loading_canvas(root_name, component):
    root = {"name": root_name, "rect": {"stretch": True},
            "components": [{"type": "Canvas", "sortingOrder": 30}, component,
                           {"type": "UIFrontend", "canvas": root_name}],
            "children": [embedded("LoadingView", root_name),
                         {"name": "EventSystem", "active": False, "components": [{"type": "EventSystem"}]}]}
    return root


def scenes():
    write(SCENES / "BootstrapScene.scene.json",
          {"roots": [{"name": "Bootstrap", "components": [{"type": "BootstrapScene", "nextScene": "StartScene"}]}]})
    start = {"name": "StartScene", "rect": {"stretch": True},
             "components": [{"type": "Canvas"},
                            {"type": "StartScene", "loadingView": "StartScene/LoadingView", "canvas": "StartScene/PopUps"}],
             "children": [embedded("LoadingView", "StartScene"),
                          {"name": "PopUps", "rect": {"stretch": True}},
                          {"name": "StagesManager", "components": [{"type": "StagesManager", "arenasRef": "settings/Arenas.asset",
                                                                                   "allMapsRef": "settings/MapAssetList.asset",
                                                                                   "gameplaySettings": "settings/gameplay"}]},
                          {"name": "MatchManager", "components": [{"type": "MatchManager"}]}]}
    write(SCENES / "StartScene.scene.json",
          {"roots": [start, {"name": "EventSystem", "components": [{"type": "EventSystem"}]}]})
    # The loading scene comes with the downloaded content (".scene", read through the content
    # catalogue); the bootstrap and start scenes are built in (".scene.json"). The main and match
    # loading scenes are authored in content/scenes/app/ directly.
    for name in ["LoadingScene"]:
        component = {"type": "LoadingScene", "eventSystem": f"{name}/EventSystem"}
        write(SCENES / f"{name}.scene", {"roots": [loading_canvas(name, component)]})


if __name__ == "__main__":
    game_prefab()
    terms_prefab()
    scenes()
