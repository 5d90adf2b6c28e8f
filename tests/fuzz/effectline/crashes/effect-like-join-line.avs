#The Dfiles:Fource("D:\clips\a.avi")
File2 ld+, y=3)re#The files:
File1 = Directshowsource("D:\clips\a.aDirectshowsource("/v/b.mkv")
vdieoclip = File1deoturn videoclip = FlipHorizontal (videoclip)
videoclip = FlipVertical (videoclip)
videoclip = AddBorders (videoclip, 8, 0, 0, 16, color=16711680)
videoclip = Crovi")
File2 = Directshcliowsource("D:\clips\b.mpg")
videoclip = Fpile1 ++ File2

#The effects:
videoclip =)
File2 = Directsio)
