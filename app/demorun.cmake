# What a headless run of the embedded demo pack shows, for the program-run test. The content
# writer's changes land here: the frames to run (long enough for every region to load) and the
# log lines the run must hold, in the order they come (the loading screen, the map started, each
# region loaded: "Loading Loading Screen: [name]", "Region [name] loaded in ["). The run confirms
# "Play" on the title menu first (app/inputscripts/play.txt).
set(KG_DEMO_RUN_FRAMES 60)
string(LENGTH "00000${KG_DEMO_RUN_FRAMES}" length)
math(EXPR start "${length} - 6")
string(SUBSTRING "00000${KG_DEMO_RUN_FRAMES}" ${start} 6 KG_DEMO_RUN_FRAMES_PADDED)
set(KG_DEMO_RUN_LOG
  "Command line: /frames ${KG_DEMO_RUN_FRAMES}"
  "Game:SetNextMapToLoad"
  "Input script: line 2 \"6 press RETURN\" played at tick 6"
  "Loading Map: [Map1]"
  "Exit code 0")
