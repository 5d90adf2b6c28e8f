#The files:
File1 = Directshowsource("""/v/clip "1".avi""")
videoclip = File1

#The effects:
videoclip = Subtitle (videoclip, """say "hi", then "bye"""", x=4, font="""A "b\" c""")
videoclip = Subtitle (videoclip, """""""", y=9)

#Return the results:
return videoclip