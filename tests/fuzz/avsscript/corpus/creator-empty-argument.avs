#The files:
File1 = Directshowsource("a.avi")
videoclip = File1

#The effects:
videoclip = Crop (videoclip, , 0, 0, 0)
videoclip = Subtitle (videoclip, "Hi")
videoclip = TurnRight (videoclip)
videoclip = Turn180 (videoclip)
videoclip = FlipVertical (videoclip)

#Return the results:
return videoclip
